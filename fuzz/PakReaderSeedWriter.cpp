// Writes the seeds of the pak reader's fuzz target into the folder given: entries with paths and
// cases, a name of all 56 bytes, empty and short directories, other tags, and entries and
// directories that lie outside the file.
#include "WriteSeed.h"

#include "tools/vantor/PakArchiveWriter.h"

#include <optional>
#include <string>

bool WritePakReaderSeeds(const std::filesystem::path& folder) {
    using tools::PakArchiveWriter;
    const std::string plain = PakArchiveWriter()
                                  .add("Sound/Shot.wav", "first")
                                  .add("shot.wav", "second")
                                  .add(std::string(56, 'n'), "long name")
                                  .add("empty", "")
                                  .write();
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"plain.pak", plain},
        {"short-directory.pak", PakArchiveWriter().add("a", "x").add("b", "y").setDirectoryLength(127).write()},
        {"other-tag.pak", PakArchiveWriter().add("a", "x").setTag("XACK").write()},
        {"outside.pak", PakArchiveWriter().add("a", "x").add({"b", "y", 0xFFFFFFF0, std::nullopt}).write()},
        {"directory-outside.pak", PakArchiveWriter().add("a", "x").setDirectoryOffset(0xFFFFFFC0).write()},
        {"cut.pak", plain.substr(0, plain.size() - 20)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
