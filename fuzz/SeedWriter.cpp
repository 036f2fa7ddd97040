// Writes the seeds of one fuzz target into a folder; the build runs it for every target whose seeds
// are written rather than committed:
//   fuzz_seed_writer <target> <folder>
#include "SeedWriters.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER\n", argv[0]);
        return 2;
    }
    for (const SSeedWriter& writer : GetSeedWriters()) {
        if (std::strcmp(writer.target, argv[1]) == 0) {
            return writer.write(argv[2]) ? 0 : 1;
        }
    }
    std::fprintf(stderr, "no seed writer for the fuzz target %s; the writers are:", argv[1]);
    for (const SSeedWriter& writer : GetSeedWriters()) {
        std::fprintf(stderr, " %s", writer.target);
    }
    std::fprintf(stderr, "\n");
    return 2;
}
