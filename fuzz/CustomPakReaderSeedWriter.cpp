// Writes the seeds of the game's pack reader fuzz target into the folder given: plain and scrambled
// entries, names with folders and cases, one entry, and damaged counts, name tables and offsets.
#include "WriteSeed.h"

#include "tools/data/CustomPakWriter.h"

#include <string>

bool WriteCustomPakReaderSeeds(const std::filesystem::path& folder) {
    using tools::CustomPakWriter;
    const std::string plain = CustomPakWriter()
                                  .add("Sprites.BSPRITE", "first")
                                  .add("strings.bin", "scrambled words and a tail", true)
                                  .add("dir/name.txt", "with a folder")
                                  .add("empty.bin", "")
                                  .write();
    CustomPakWriter::Entry outside;
    outside.name = "outside.bin";
    outside.content = "x";
    outside.offset = 0xFFFFFFF0u;
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"plain.bka", plain},
        {"one.bka", CustomPakWriter().add("only.bin", "only", true).write()},
        {"count.bka", CustomPakWriter().add("a.bin", "x").setEntryCount(3).write()},
        {"names.bka", CustomPakWriter().add("a.bin", "x").setNameTableBounds(48, 40).write()},
        {"unterminated.bka", CustomPakWriter().add("a.bin", "x").add("bb.bin", "y").dropLastTerminator().write()},
        {"outside.bka", CustomPakWriter().add(outside).add("b.bin", "y").write()},
        {"cut.bka", plain.substr(0, plain.size() / 2)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
