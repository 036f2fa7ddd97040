// Writes the seeds of the cloud store fuzz target into the folder given: a key-value file as the store writes
// it, one cut inside a field, fields whose lengths run past the end, version file names at the edges of a
// long and names with a folder part.
#include "WriteSeed.h"

#include "platform/cloud/NSUbiquitousKeyValueStore.h"

bool WriteCloudStoreSeeds(const std::filesystem::path& folder) {
    const std::string written = platform::cloud::NSUbiquitousKeyValueStore::formatText(
        {{"a5", std::string("save\0bytes", 10)}, {"", "empty key"}, {"last", ""}});
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"store.kv", written},
        {"store-cut.kv", written.substr(0, written.size() - 3)},
        {"lengths.kv", "999999999:a1:b0:\n12:short"},
        {"versions.txt", "0.conflict\n41.resolved\n99999999999999999999.conflict\n9223372036854775807.conflict\n"
                         "9223372036854775806.resolved\n-3.conflict\n12a.conflict\n.conflict\n007.conflict\n"},
        // Names that once read as versions: a folder part before the number.
        {"version-with-folder.txt", "/6.resolved\na/6.conflict\n"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
