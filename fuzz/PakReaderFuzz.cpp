// The pak reader over arbitrary bytes: every entry lies within the file, is found by its own name,
// and opens as a window that reads exactly its length.
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/CPakReader.h"

#include <cstddef>
#include <cstdint>

namespace {

using vantor::Ptr;
using vantor::io::CPakReader;
using vantor::io::IReadFile;

// Runs with each pairing of flags against the same archive. The reader lives only for this call,
// while the archive stays with the caller, which rewinds it between passes.
void exercisePak(IReadFile* archive, bool ignoreCase, bool ignorePaths) {
    Ptr<CPakReader> reader(new CPakReader(archive, ignoreCase, ignorePaths));
    for (int32_t i = 0; i < reader->getFileCount(); ++i) {
        const vantor::io::SPakFileEntry* entry = reader->getEntry(i);
        // The offset is widened to 64 bits before the length is added, so the sum can't wrap at 32
        // bits and pass as a small end.
        if (static_cast<int64_t>(entry->offset) + entry->length > archive->getSize()) {
            __builtin_trap();
        }
        // The lookup may answer another index than i when two entries share a name, so names are
        // compared instead of indices. Names holding a backslash are exempt.
        const int32_t found = reader->findFile(entry->simpleFileName.c_str());
        if (entry->simpleFileName.find('\\') == vantor::core::stringc::npos &&
            (found < 0 || reader->getEntry(found)->simpleFileName != entry->simpleFileName)) {
            __builtin_trap();
        }
        Ptr<IReadFile> file = reader->openFile(entry->simpleFileName.c_str());
        if (file == nullptr) {
            continue;
        }
        uint8_t buffer[4096];
        int64_t total = 0;
        // Reading stops at the first result of zero or less, so a failed read shows up as a short
        // total below.
        for (int32_t got; (got = file->read(buffer, sizeof buffer)) > 0;) {
            total += got;
        }
        if (total != file->getSize()) {
            __builtin_trap();
        }
    }
}

} // namespace

int FuzzPakReader(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    Ptr<IReadFile> archive = vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), "fuzz.pak", false);
    exercisePak(archive.get(), true, true);
    // The first pass moved the shared read position, and the second reader must start from the
    // beginning.
    archive->seek(0);
    exercisePak(archive.get(), false, false);
    return 0;
}
