// Writes the seeds of the string table fuzz target into the folder given: tables from the table writer,
// small and past 64 KB, whole and cut.
#include "StringTableFuzzInput.h"
#include "WriteSeed.h"

#include "tools/strtab/StringTableWriter.h"

bool WriteStringTableSeeds(const std::filesystem::path& folder) {
    const tools::StringTableFiles small = tools::WriteStringTable({"Hello", "World", "ok"}, {"STR_A", "STR_B "});
    const tools::StringTableFiles large =
        tools::WriteStringTable({std::string(40000, 'a'), "middle", std::string(29991, 'b')}, {"STR_BIG"});
    const auto seed = [](const tools::StringTableFiles& files) {
        return SStringTableFuzzInput{files.offsets, files.keys, files.texts}.Join();
    };
    SStringTableFuzzInput cut{small.offsets.substr(0, 5), small.keys.substr(0, 9), small.texts};
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"small.strtab", seed(small)},
        {"large.strtab", seed(large)},
        {"cut.strtab", cut.Join()},
        {"no-keys.strtab", SStringTableFuzzInput{small.offsets, "", small.texts}.Join()},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
