// Writes the seeds of the menu container fuzz target (tools/menus/MenuContainerSeeds.h): the manager's own
// records, damaged menus and one menu of each widget kind, so that the corpus reaches every widget's Load.
#include "WriteSeed.h"

#include "tools/menus/MenuContainerSeeds.h"

#include <vector>

bool WriteMenuContainerSeeds(const std::filesystem::path& folder) {
    std::vector<fuzzseeds::SeedFile> seeds;
    for (tools::SMenuContainerSeed& seed : tools::MenuContainerSeeds()) {
        seeds.push_back({std::move(seed.name), std::move(seed.bytes)});
    }
    return fuzzseeds::WriteSeeds(folder, seeds);
}
