// Writes the seed corpus of the statistics-text fuzz target into the folder given as the argument:
// a fresh text, one with counts, flags and negative values, and a few damaged ones.
#include "WriteSeed.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: statistics_text_seed_writer FOLDER\n");
        return 2;
    }
    std::string fresh;
    std::string counted;
    for (int number = 0; number < 70; ++number) {
        fresh += "0|";
        counted += std::to_string(number % 3 == 0 ? -2 : number * 37) + "|";
    }
    const std::string flags(96, '0');
    std::string someFlags = flags;
    someFlags[0] = someFlags[67] = someFlags[95] = '1';
    bool written = fuzzseeds::WriteSeed(argv[1], "fresh", fresh + flags);
    written = fuzzseeds::WriteSeed(argv[1], "counted", counted + someFlags) && written;
    written = fuzzseeds::WriteSeed(argv[1], "short-flags", counted + "11") && written;
    written = fuzzseeds::WriteSeed(argv[1], "too-few-numbers", fresh.substr(0, 60)) && written;
    written = fuzzseeds::WriteSeed(argv[1], "too-long-number", "21474836470|" + fresh.substr(2) + flags) && written;
    return written ? 0 : 1;
}
