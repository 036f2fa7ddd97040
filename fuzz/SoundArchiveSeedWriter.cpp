// Writes the seeds of the sound archive's fuzz target: archives with and without their index, a ZIP
// file with a compressed member, and damaged trailers, counts and names.
#include "WriteSeed.h"

#include "tools/sound/SoundArchiveWriter.h"
#include "tools/vantor/ZipArchiveWriter.h"

#include <string>
#include <vector>

// Builds archives in memory and hands their bytes to WriteSeeds under fixed file names. One writer
// with three members is the base of the indexed, scanned, trailer and count seeds, while the
// others start from a fresh writer.
bool WriteSoundArchiveSeeds(const std::filesystem::path& folder) {
    using tools::SoundArchiveWriter;
    SoundArchiveWriter writer;
    writer.add("music/a.wav", "0123456789").add("B.wav", "bee");
    writer.add({.name = "sized.wav", .data = "sizes", .ownSignature = true, .sizesAfterName = true, .extraField = "x"});
    // The damaged variants set their trailer length or index count on a copy of the base writer,
    // so no change leaks into another seed. The name with a zero byte is built with its length, 2,
    // since a string made from the bare literal would stop at the zero and be empty.
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"indexed.bin", writer.write(true)},
        {"scanned.bin", writer.write(false)},
        {"zip.zip", tools::ZipArchiveWriter().addStored("a.wav", "stored").addDeflated("b.wav", "deflated").write()},
        {"trailer-8.bin", SoundArchiveWriter(writer).setTrailerLength(8).write(true)},
        {"count-huge.bin", SoundArchiveWriter(writer).setIndexCount(0x80000000u).write(true)},
        {"offset-outside.bin", SoundArchiveWriter().add({.name = "a", .data = "ab", .indexOffset = 4000}).write(true)},
        {"zero-in-name.bin", SoundArchiveWriter()
                                 .add({.name = std::string("\0x", 2), .data = "abc", .method = 8})
                                 .add({.name = "", .data = "", .ownSignature = true})
                                 .write(false)},
        {"name-1024.bin", SoundArchiveWriter().add(std::string(1024, 'n'), "long").write(false)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
