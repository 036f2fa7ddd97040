// Writes the seed corpus of the statistics-text fuzz target into the folder given as the argument:
// a fresh text, one with counts, flags and negative values, and a few damaged ones.
#include "WriteSeed.h"

#include <string>

bool WriteStatisticsTextSeeds(const std::filesystem::path& folder) {
    std::string fresh;
    std::string counted;
    for (int number = 0; number < 70; ++number) {
        fresh += "0|";
        counted += std::to_string(number % 3 == 0 ? -2 : number * 37) + "|";
    }
    const std::string flags(96, '0');
    std::string someFlags = flags;
    someFlags[0] = someFlags[67] = someFlags[95] = '1';
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"fresh", fresh + flags},
        {"counted", counted + someFlags},
        {"short-flags", counted + "11"},
        {"too-few-numbers", fresh.substr(0, 60)},
        {"too-long-number", "21474836470|" + fresh.substr(2) + flags},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
