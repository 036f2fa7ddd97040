// Writes the sample bundle into a sandbox folder: make_sample_bundle SANDBOX
#include "tools/bundle/SampleBundle.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SANDBOX\n", argv[0]);
        return 2;
    }
    tools::SampleBundle bundle(argv[1]);
    return bundle.WriteAll() ? 0 : 1;
}
