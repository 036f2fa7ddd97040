// Writes the seeds of the ZIP reader's fuzz target into the folder given: stored and deflated
// members, paths and cases, members with data descriptors (with and without their signature), the
// large-file forms (extra fields, 24-byte descriptors, end records), an unsupported method, damaged
// headers, a deflated member that claims far more than its stream holds, and the same archive cut short
// at several places.
#include "WriteSeed.h"

#include "tools/vantor/ZipArchiveWriter.h"

#include <string>

bool WriteZipReaderSeeds(const std::filesystem::path& folder) {
    using tools::ZipArchiveWriter;
    using tools::ZipMember;
    const std::string text = "a member that deflates well, " + std::string(200, 'w');

    ZipMember described("Dir/Described.bin", text);
    described.dataDescriptor = true;
    ZipMember storedDescribed("bare.txt", "stored with a descriptor", 0);
    storedDescribed.dataDescriptor = true;
    storedDescribed.descriptorSignature = false;
    ZipMember unsupported("method12", "???", 12);
    ZipMember badCrc("bad.crc", text);
    badCrc.crc = 1;
    ZipMember withExtra("extra", "x", 0);
    withExtra.extraField = std::string(6, '\x01');

    ZipMember large("Large.bin", text);
    large.largeFile = true;
    ZipMember streamedLarge("streamed/large.txt", "streamed in the large-file form", 0);
    streamedLarge.largeFile = streamedLarge.dataDescriptor = true;

    const std::string plain = ZipArchiveWriter()
                                  .addStored("B.txt", "bee")
                                  .addStored("a/c.txt", "sea")
                                  .addDeflated("Deflated.TXT", text)
                                  .addStored("", "anonymous")
                                  .add(withExtra)
                                  .write();
    const std::string describedArchive =
        ZipArchiveWriter().add(described).add(storedDescribed).addStored("z", "z").write();
    // Incompressible bytes whose header claims a thousand times their size: the output must grow with
    // the stream rather than be allocated as claimed.
    std::string noise(70000, '\0');
    uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    ZipMember claimsMore("claims-more.bin", noise);
    claimsMore.uncompressedSize = 70000000;

    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"plain.zip", plain},
        {"descriptors.zip", describedArchive},
        {"damaged.zip", ZipArchiveWriter().add(unsupported).add(badCrc).addStored("ok", "ok").write()},
        {"no-directory.zip", ZipArchiveWriter().add(described).write(false)},
        {"large-file.zip", ZipArchiveWriter().add(large).add(streamedLarge).addStored("z", "z").largeFileEnd().write()},
        {"large-file-no-directory.zip", ZipArchiveWriter().add(large).add(streamedLarge).write(false)},
        {"claims-more.zip", ZipArchiveWriter().add(claimsMore).write()},
        {"cut-early.zip", plain.substr(0, 40)},
        {"cut-middle.zip", plain.substr(0, plain.size() / 2)},
        {"cut-descriptor.zip", describedArchive.substr(0, describedArchive.size() - 30)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
