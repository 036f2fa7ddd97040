// Writes the seeds of the navigation points fuzz target into the folder given: a chain, a loop of two, equal
// ids, and a record cut short.
#include "WriteSeed.h"

#include "tools/navigation/CNavPointsWriter.h"

#include <string>

bool WriteNavPointsSeeds(const std::filesystem::path& folder) {
    std::string chain;
    for (int32_t i = 0; i < 5; ++i) {
        chain += CNavPointsWriter::WriteBody({10 + i, {static_cast<float>(i), 2, 0}, i % 2 == 0, i < 4 ? 11 + i : -1});
    }
    const std::string loop =
        CNavPointsWriter::WriteBody({1, {0, 0, 0}, false, 2}) + CNavPointsWriter::WriteBody({2, {1, 0, 0}, true, 1});
    const std::string twins =
        CNavPointsWriter::WriteBody({4, {0, 0, 0}, false, 4}) + CNavPointsWriter::WriteBody({4, {0, 0, 0}, false, -1});
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"chain.pts", chain},
        {"loop.pts", loop},
        {"twins.pts", twins},
        {"cut.pts", chain.substr(0, 30)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
