// Writes the seeds of the scrambled ZIP reader's fuzz target into the folder given, each built for the
// name the target opens them under: stored, deflated and descriptor members, folders and cases in
// names, and damaged header lengths, name lengths, sizes (a stored member claiming 2 GiB) and deflate data.
#include "WriteSeed.h"

#include "tools/data/ScrambledZipWriter.h"

#include <string>

bool WriteScrambledZipReaderSeeds(const std::filesystem::path& folder) {
    using tools::ScrambledZipWriter;
    const std::string key = "fuzz.bka";
    ScrambledZipWriter::Member descriptor;
    descriptor.name = "Data\\Level.BIN";
    descriptor.content = "descriptor member descriptor member";
    descriptor.descriptor = true;
    descriptor.extraField = "xx";
    const std::string plain = ScrambledZipWriter()
                                  .add("Menus/Title.PNG", "stored", false)
                                  .add("deflated.txt", "deflated deflated deflated deflated")
                                  .add(descriptor)
                                  .write(key);
    ScrambledZipWriter::Member lying;
    lying.name = "lying.bin";
    lying.content = "the stated size is wrong";
    lying.uncompressedSize = 4096;
    ScrambledZipWriter::Member header;
    header.name = "header.bin";
    header.content = "x";
    header.nameLength = 900;
    // A stored member of one byte whose header claims 2 GiB.
    ScrambledZipWriter::Member claims;
    claims.name = "c";
    claims.content = "x";
    claims.deflated = false;
    claims.uncompressedSize = 0x7FFFFFFFu;
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"plain.bka", plain},
        {"lying.bka", ScrambledZipWriter().add("a.txt", "a").add(lying).write(key)},
        {"header.bka", ScrambledZipWriter().add(header).write(key)},
        {"claims-2gib.bka", ScrambledZipWriter().add(claims).write(key)},
        {"send.bka", "SEND" + plain},
        {"cut.bka", plain.substr(0, plain.size() - 7)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
