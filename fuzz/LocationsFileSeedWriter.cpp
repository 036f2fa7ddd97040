// Writes the seeds of the "locations.bin" fuzz target into the folder given: a file of two locations and
// three packs, an empty file of both lists, one without a dictionary, and one cut in its second list.
#include "WriteSeed.h"

#include "Data/CDataStream.h"

#include <string>
#include <vector>

namespace {

std::string LocationsSeed(const std::vector<std::string>& locations, const std::vector<std::string>& packs,
                          bool dictionary) {
    CDataStream stream(256);
    if (dictionary) {
        stream.WriteHeader(false);
    }
    for (const auto* list : {&locations, &packs}) {
        stream.WriteCount(static_cast<int>(list->size()));
        for (const std::string& text : *list) {
            stream.WriteString(text);
        }
    }
    if (dictionary) {
        stream.WriteDictionary();
    }
    return std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
}

} // namespace

bool WriteLocationsFileSeeds(const std::filesystem::path& folder) {
    const std::string full = LocationsSeed({"desert", "harbour"}, {"lvl_desert", "lvl_harbour", "lvl_moon"}, true);
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"locations.bin", full},
        {"empty.bin", LocationsSeed({}, {}, true)},
        {"inline.bin", LocationsSeed({"desert"}, {"lvl_desert"}, false)},
        {"cut.bin", full.substr(0, 21)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
