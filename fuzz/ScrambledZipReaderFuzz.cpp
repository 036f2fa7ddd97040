// The scrambled ZIP reader over arbitrary bytes: every member's data lies within the file, each member
// is found by its own name, and an open either fails or gives exactly the stated size.
#include "Data/CScrambledZipReader.h"

#include "vantor/io/CMemoryReadFile.h"

#include <cstddef>
#include <cstdint>

namespace {

using vantor::Ptr;
using vantor::io::IReadFile;

void ExerciseScrambledZip(IReadFile* archive, bool ignoreCase, bool ignorePaths) {
    Ptr<CScrambledZipReader> reader(new CScrambledZipReader(archive, ignoreCase, ignorePaths, true));
    for (int32_t i = 0; i < reader->GetEntryCount(); ++i) {
        const SCustomScrambledZipEntry& entry = reader->GetEntry(i);
        const uint32_t compressedSize = entry.compressedSize & ~CScrambledZipReader::kDeflated;
        if (static_cast<int64_t>(entry.dataOffset) + compressedSize > archive->getSize()) {
            __builtin_trap();
        }
        const int32_t found = reader->FindEntry(entry.name.c_str());
        if (entry.name.find_first_of("/\\") == vantor::core::stringc::npos &&
            (found < 0 || reader->GetEntry(found).name != entry.name)) {
            __builtin_trap();
        }
        Ptr<IReadFile> file = reader->OpenEntry(i);
        if (file != nullptr && file->getSize() != static_cast<int32_t>(entry.uncompressedSize)) {
            __builtin_trap();
        }
    }
}

} // namespace

int FuzzScrambledZipReader(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // The seeds are written for this name: it is the key of their headers.
    Ptr<IReadFile> archive = vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), "fuzz.bka", false);
    ExerciseScrambledZip(archive.get(), true, true);
    archive->seek(0);
    ExerciseScrambledZip(archive.get(), false, false);
    return 0;
}
