#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/io/CArchiveNameTable.h"
#include "vantor/io/IReadFile.h"

#include <cstdint>
#include <vector>

namespace vantor::io {

// One entry of a pak archive.
struct SPakFileEntry {
    core::stringc pakFileName;    // as stored; folded when the archive ignores case
    core::stringc simpleFileName; // the lookup name (see CArchiveNameTable.h)
    core::stringc path;           // up to and including the last "/"; else empty
    uint32_t offset = 0;          // of the entry's data from the start of the file
    uint32_t length = 0;
};

// The header of a pak archive (little-endian in the file).
struct SPakFileHeader {
    uint8_t tag[4] = {};
    uint32_t directoryOffset = 0;
    uint32_t directoryLength = 0;
};

// Serves the entries of a pak archive: a 12-byte header, the entries' data and a directory of 64-byte
// records (a 56-byte name, the data's offset and size). Entries are never compressed; each opened
// entry is a window over its own clone of the archive file. The table is kept in name order (see
// CArchiveNameTable.h).
class CPakReader : public IReferenceCounted {
public:
    static constexpr int32_t kHeaderSize = 12;
    static constexpr int32_t kRecordSize = 64;
    static constexpr int32_t kNameSize = 56;

    // A null file gives an empty reader.
    CPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths);
    ~CPakReader() override;

    // The entry of that name, or null.
    virtual Ptr<IReadFile> openFile(const char* fileName);
    // The index of the entry of that name, or -1.
    int32_t findFile(const char* fileName) const;

    int32_t getFileCount() const { return static_cast<int32_t>(m_entries.size()); }
    // Null out of range.
    const SPakFileEntry* getEntry(int32_t index) const;
    const SPakFileHeader& getHeader() const { return m_header; }
    IReadFile* getArchiveFile() const { return m_file.get(); }

private:
    // Reads the header and the directory; false, with an empty table, when the file is no pak archive
    // or its directory does not lie within it. Entries whose data does not lie within the file are
    // left out.
    bool readDirectory();

    Ptr<IReadFile> m_file;
    SPakFileHeader m_header;
    std::vector<SPakFileEntry> m_entries; // in the order of the name table
    bool m_ignoreCase;
    bool m_ignorePaths;
    CArchiveNameTable m_names;
};

} // namespace vantor::io
