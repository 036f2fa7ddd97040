// The ZIP reader over arbitrary bytes, with and without a handle pool: every member is looked up by
// its own name and opened, members are held open together, and every open member must read exactly
// its stated size.
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/CZipReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::io::CZipReader;
using vantor::io::IReadFile;

void readWhole(IReadFile& file) {
    uint8_t buffer[4096];
    int64_t total = 0;
    for (int32_t got; (got = file.read(buffer, sizeof buffer)) > 0;) {
        total += got;
    }
    if (total != file.getSize()) {
        __builtin_trap();
    }
}

void exerciseZip(IReadFile* archive, bool ignoreCase, bool ignorePaths, int32_t poolSize) {
    Ptr<CZipReader> reader(new CZipReader(archive, ignoreCase, ignorePaths, poolSize));
    std::vector<Ptr<IReadFile>> held;
    for (int32_t i = 0; i < reader->getFileCount(); ++i) {
        const vantor::io::SZipFileEntry* entry = reader->getEntry(i);
        // A simple name without "\\" finds an entry of that simple name.
        const int32_t found = reader->findFile(entry->simpleFileName.c_str());
        if (entry->simpleFileName.find('\\') == vantor::core::stringc::npos &&
            (found < 0 || reader->getEntry(found)->simpleFileName != entry->simpleFileName)) {
            __builtin_trap();
        }
        Ptr<IReadFile> member = reader->openFileByIndex(i);
        if (member == nullptr) {
            continue;
        }
        if (member->getSize() != static_cast<int32_t>(entry->header.uncompressedSize)) {
            __builtin_trap();
        }
        readWhole(*member);
        if (held.size() < 3) {
            held.push_back(member);
        }
    }
    // Members held open together still read their own bytes.
    for (const Ptr<IReadFile>& member : held) {
        member->seek(0);
        readWhole(*member);
    }
    // Only the held stored members hold pool handles.
    reader->trimPool();
    if (reader->getOpenCount() > static_cast<int32_t>(held.size())) {
        __builtin_trap();
    }
}

} // namespace

int FuzzZipReader(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    Ptr<IReadFile> archive = vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), "fuzz.zip", false);
    vantor::io::isZipFile(archive.get());
    exerciseZip(archive.get(), true, true, 2);
    archive->seek(0);
    exerciseZip(archive.get(), false, false, 0);
    return 0;
}
