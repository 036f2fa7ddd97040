/*
 * Opens a pak archive by loading its directory once, at construction, and then serves members as
 * windows on the archive file. readDirectory checks the header and turns each record into an
 * entry; the constructor then puts the entries in the order of the sorted name table. That shared
 * order links the two: an index from findFile is valid for getEntry, and openFile chains both
 * before creating the window.
 */
#include "vantor/io/CPakReader.h"

#include "vantor/ILogSink.h"
#include "vantor/io/CLimitReadFile.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/os/Printer.h"

#include <cstring>

namespace vantor::io {

CPakReader::CPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths)
    : m_file(file), m_ignoreCase(ignoreCase), m_ignorePaths(ignorePaths), m_names(ignoreCase, ignorePaths) {
    if (m_file == nullptr) {
        return;
    }
    // The result can go unused: every failure returns before the first entry is stored, leaving an
    // archive without files.
    readDirectory();
    for (const SPakFileEntry& entry : m_entries) {
        m_names.add(entry.simpleFileName);
    }
    // Names were added in entry order, and sorting changes the table's order, so the entries must
    // be rearranged the same way or lookups would return the wrong member.
    m_entries = CArchiveNameTable::inTableOrder(std::move(m_entries), m_names.sort());
}

CPakReader::~CPakReader() = default;

bool CPakReader::readDirectory() {
    uint8_t raw[kHeaderSize];
    // Reads from wherever the file stands, with no seek first, while the directory is later sought
    // at its absolute offset.
    if (m_file->read(raw, kHeaderSize) != kHeaderSize) {
        return false;
    }
    std::memcpy(m_header.tag, raw, 4);
    m_header.directoryOffset = readLittleEndian32(raw + 4);
    m_header.directoryLength = readLittleEndian32(raw + 8);
    // Either tag byte is enough.
    if (m_header.tag[0] != 'P' && m_header.tag[1] != 'A') {
        return false;
    }

    const int64_t fileSize = m_file->getSize();
    // The division drops an incomplete record at the end of the directory.
    const uint32_t count = m_header.directoryLength / kRecordSize;
    // Summed in 64 bits because two 32-bit fields could wrap round to a small number. Passing this
    // check also bounds the allocation by the file size and keeps the int32_t casts below in
    // range.
    if (static_cast<int64_t>(m_header.directoryOffset) + static_cast<int64_t>(count) * kRecordSize > fileSize) {
        os::Printer::logHint("Pak directory lies outside the archive", m_file->getFileName(), ELL_ERROR);
        return false;
    }
    if (count == 0) {
        return true;
    }
    std::vector<uint8_t> directory(static_cast<std::size_t>(count) * kRecordSize);
    if (!m_file->seek(static_cast<int32_t>(m_header.directoryOffset), false) ||
        m_file->read(directory.data(), static_cast<int32_t>(directory.size())) !=
            static_cast<int32_t>(directory.size())) {
        os::Printer::logHint("Pak directory cannot be read", m_file->getFileName(), ELL_ERROR);
        return false;
    }

    m_entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = &directory[static_cast<std::size_t>(i) * kRecordSize];
        SPakFileEntry entry;
        // A name that fills its 56 bytes has no terminator.
        const auto* name = reinterpret_cast<const char*>(record);
        entry.pakFileName.assign(name, strnlen(name, kNameSize));
        entry.offset = readLittleEndian32(record + kNameSize);
        entry.length = readLittleEndian32(record + kNameSize + 4);
        // Only the bad entry is skipped, so entry indices need not match record numbers. The check
        // also makes the casts in openFile fit.
        if (static_cast<int64_t>(entry.offset) + entry.length > fileSize) {
            os::Printer::logHint("Pak entry lies outside the archive", entry.pakFileName.c_str(), ELL_ERROR);
            continue;
        }
        // Folding comes before the split so that both the simple name and the path are folded.
        if (m_ignoreCase) {
            CArchiveNameTable::foldCase(entry.pakFileName);
        }
        CArchiveNameTable::splitStoredName(entry.pakFileName, m_ignorePaths, entry.simpleFileName, entry.path);
        m_entries.push_back(std::move(entry));
    }
    return true;
}

int32_t CPakReader::findFile(const char* fileName) const {
    return m_names.find(fileName);
}

const SPakFileEntry* CPakReader::getEntry(int32_t index) const {
    // openFile passes a lookup result straight in and relies on null for an index outside the
    // table.
    if (index < 0 || index >= getFileCount()) {
        return nullptr;
    }
    return &m_entries[static_cast<std::size_t>(index)];
}

Ptr<IReadFile> CPakReader::openFile(const char* fileName) {
    const SPakFileEntry* entry = getEntry(findFile(fileName));
    if (entry == nullptr) {
        return nullptr;
    }
    Ptr<CLimitReadFile> window(new CLimitReadFile(m_file.get(), static_cast<int32_t>(entry->offset),
                                                  static_cast<int32_t>(entry->length), entry->simpleFileName.c_str(),
                                                  nullptr, true));
    // The clone reopens the archive (and checks it again): a clone that did not open reads nothing.
    if (window->getUnderlyingFile()->getSize() != m_file->getSize()) {
        return nullptr;
    }
    return window;
}

} // namespace vantor::io
