// Writes the seeds of the social bridge's reply readers: trophy lists short, odd and long (a few more
// records than the award flags, ids of 5,000; kept small so that the fuzzer mutates it quickly), and
// store-data replies with and without an owner.
#include "WriteSeed.h"

#include <string>

namespace {

std::string LongTrophyList() {
    std::string list;
    // The award choice compares 1,005 flags: a few records more reach past them.
    for (int i = 0; i < 1010; ++i) {
        list += (i == 0 ? "" : "|") + std::string("5000^a^b^1^c");
    }
    return list;
}

} // namespace

bool WriteKelvoTrophyListSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"two.txt", "7^Sharpshooter^Ten heads^10^pic7.png|9^Medic^Heal^20^pic9.png"},
        {"trailing.txt", "3^a^b^5^c|"},
        {"short-fields.txt", "12|^^^|99999999999999^x^y^-99999999999999^z"},
        {"long.txt", LongTrophyList()},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

bool WriteKelvoStoreValueSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"plain.txt", "AAEC/w==|"},
        {"owner.txt", "n|soldier|AAECAwQFBgc=|"},
        {"bad.txt", "n|x|A*==|"},
        {"bare-n.txt", "n"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
