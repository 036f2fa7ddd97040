// make_sample_bundle SANDBOX: writes the sample bundle into SANDBOX/Vesk3.app.

#include "tools/bundle/SampleBundle.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SANDBOX\n", argv[0]);
        return 2;
    }
    tools::WriteSampleBundle(std::filesystem::path(argv[1]) / "Vesk3.app");
    return 0;
}
