// Writes the seeds of the saved service settings' fuzz target: a saved file, one with over-long keys and
// values, and one with a line after the empty line.
#include "WriteSeed.h"

bool WriteServerConfigFileSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"saved.sav", "GameVer: 1.0.2\r\nPRX: 18154\r\nDate: 113-0\r\ntype: 1\r\nXplayerURL: https://127.0.0.1/\r\n"},
        {"long.sav", std::string(40, 'k') + ": v\r\nk: " + std::string(300, 'v') + "\r\nok: 1\r\n"},
        {"empty-line.sav", "a: 1\n\nb: 2\n"},
        {"blanks.sav", "  a :   b\r\r\n:\r\nno colon\n"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
