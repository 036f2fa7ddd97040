// scramble_header INPUT OUTPUT: copies INPUT to OUTPUT with the header scrambled, so that the
// framework reads OUTPUT (opened with the header-scramble flag) as INPUT's bytes.
#include "tools/bkf/ScrambledHeaderWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<char> content((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (!tools::WriteScrambledHeaderFile(argv[2], content.data(), content.size())) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
