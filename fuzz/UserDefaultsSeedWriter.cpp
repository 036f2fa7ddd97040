// Writes the seeds of the user defaults' fuzz target into the folder given: a file of every type with
// escaped keys and texts, and damaged lines (bad numbers, unknown types, no tabs, CR LF endings).
#include "WriteSeed.h"

bool WriteUserDefaultsSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"defaults.txt", "b\tNotFirstLaunch\t1\ni\tPlayedInCampaign\t3\nd\tVolume\t0.25\n"
                         "s\tLastLaunchDate\t20130514\ns\tOdd\\tkey\tline one\\nline\\\\two\n"},
        {"damaged.txt", "i\tBad\t7x\nq\tUnknown\t1\nno tabs at all\nd\tEmpty\t\ni\tCrLf\t5\r\nd\tHuge\t1e999\n"
                        "d\tNan\tnan\ni\tBig\t99999999999999999999\n"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
