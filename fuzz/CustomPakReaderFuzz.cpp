// The game's pack reader over arbitrary bytes: every entry lies within the file, is found by its own
// name, and opens as a file that reads exactly its size.
#include "Data/CCustomPakReader.h"

#include "vantor/io/CMemoryReadFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using vantor::Ptr;
using vantor::io::IReadFile;

void ExerciseCustomPak(IReadFile* archive, bool ignoreCase, bool ignorePaths, bool ownHandles) {
    Ptr<CCustomPakReader> reader(new CCustomPakReader(archive, ignoreCase, ignorePaths, ownHandles));
    for (int32_t i = 0; i < reader->GetEntryCount(); ++i) {
        const SCustomPakFileEntry& entry = reader->GetEntry(i);
        if (static_cast<int64_t>(entry.offset) + entry.size > archive->getSize()) {
            __builtin_trap();
        }
        // A name with a folder separator cannot be asked for when folders are dropped.
        if (!ignorePaths || std::strpbrk(entry.name, "/\\") == nullptr) {
            const int32_t found = reader->FindEntry(entry.name);
            if (found < 0 || std::strcmp(reader->GetEntry(found).name, entry.name) != 0) {
                __builtin_trap();
            }
        }
        Ptr<IReadFile> file = reader->OpenEntry(i);
        if (file == nullptr) {
            __builtin_trap();
        }
        uint8_t buffer[4096];
        int64_t total = 0;
        for (int32_t got; (got = file->read(buffer, sizeof buffer)) > 0;) {
            total += got;
        }
        if (total != entry.size || file->getSize() != static_cast<int32_t>(entry.size)) {
            __builtin_trap();
        }
    }
}

} // namespace

int FuzzCustomPakReader(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    Ptr<IReadFile> archive = vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), "fuzz.bka", false);
    ExerciseCustomPak(archive.get(), true, true, false);
    archive->seek(0);
    ExerciseCustomPak(archive.get(), false, false, true);
    return 0;
}
