#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/io/CArchiveNameTable.h"
#include "vantor/io/IReadFile.h"

#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace vantor::io {

// The 30-byte local file header of a ZIP member (little-endian in the file). For an archive with a
// central directory its fields are the directory's record of the member (sizes from the large-file
// extra field where the record points there); the extra-field length is the record's.
struct SZIPFileHeader {
    uint32_t signature = 0;
    uint16_t versionToExtract = 0;
    uint16_t generalBitFlag = 0;
    uint16_t compressionMethod = 0;
    uint16_t lastModFileTime = 0;
    uint16_t lastModFileDate = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t fileNameLength = 0;
    uint16_t extraFieldLength = 0;
};

// One member of a ZIP archive.
struct SZipFileEntry {
    core::stringc zipFileName;     // as stored; folded when the archive ignores case
    core::stringc simpleFileName;  // the lookup name (see CArchiveNameTable.h)
    core::stringc path;            // up to and including the last "/"; else empty
    uint32_t fileDataPosition = 0; // absolute offset of the member's data; 0 until its local header is read
    uint32_t localHeaderOffset = 0;
    SZIPFileHeader header;
};

// True when the file starts with a ZIP local file header; the file's position is left unchanged.
bool isZipFile(IReadFile* file);

// Serves the members of a ZIP archive as read files. The table is built once, at construction, from
// the central directory read in one go (its large-file records included); the local header of a
// member is read when the member is first opened. An archive without a central directory (cut short)
// is scanned header by header instead, up to the first member that cannot be read. A deflated member
// is inflated whole into memory and checked against its size and CRC; a stored member is a window on
// the archive file read at the member's offset, or, with a handle pool, a window on one of the pool's
// handles.
class CZipReader : public IReferenceCounted {
public:
    static constexpr uint32_t kIgnoreCase = 2;
    static constexpr uint32_t kIgnorePaths = 4;
    static constexpr uint32_t kPooledHandles = 8;

    static constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
    static constexpr uint16_t kMethodStored = 0;
    static constexpr uint16_t kMethodDeflated = 8;
    static constexpr uint16_t kFlagDataDescriptor = 8;

    // A null file gives an empty reader. A pool size above 0 serves stored members from the pool.
    CZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths, int32_t poolSize);
    ~CZipReader() override;

    // The member of that name, or null when there is none or it cannot be read.
    virtual Ptr<IReadFile> openFile(const char* fileName);
    // The index of the member of that name, or -1.
    virtual int32_t findFile(const char* fileName) const;

    Ptr<IReadFile> openFileByIndex(int32_t index);
    int32_t getFileCount() const { return static_cast<int32_t>(m_entries.size()); }
    // Null out of range.
    const SZipFileEntry* getEntry(int32_t index) const;
    // With two or more pooled members open, releases the pool's unused clones of the archive file and
    // answers their number; otherwise releases nothing.
    int32_t trimPool();

    IReadFile* getArchiveFile() const { return m_file.get(); }
    uint32_t getFlags() const { return m_flags; }
    // Pooled members open now, and the clones of the archive file the pool holds (used or not).
    int32_t getOpenCount() const;
    int32_t getPoolCloneCount() const;

private:
    friend class CZipPoolReadFile;

    // Where the central directory lies, from the end record (or its large-file form).
    struct SDirectoryPlace {
        uint64_t count = 0;
        uint64_t size = 0;
        uint64_t offset = 0;
    };

    // The table from the central directory; false, with nothing added, when the archive has none
    // that can be read.
    bool readCentralDirectory(std::vector<SZipFileEntry>& entries);
    bool findCentralDirectory(SDirectoryPlace& place, std::vector<uint8_t>& tail, int64_t& tailStart);
    // The table from the local headers, up to the first member that cannot be read.
    void scanLocalHeaders(std::vector<SZipFileEntry>& entries);
    // Folds, splits and appends the entry of a member whose data lies within the archive.
    void addEntry(std::vector<SZipFileEntry>& entries, SZipFileEntry&& entry, std::string_view storedName) const;
    // Reads the member's local header once for the position of its data; false (logged) when the
    // header or the data do not lie where they should.
    bool resolveDataPosition(SZipFileEntry& entry);

    Ptr<IReadFile> openDeflated(SZipFileEntry& entry);
    Ptr<IReadFile> openStored(SZipFileEntry& entry);
    // A pool handle for a member about to open, and the release of one when the member closes.
    Ptr<IReadFile> takePoolHandle(int32_t& id);
    void givePoolHandle(const Ptr<IReadFile>& handle, int32_t id, bool keep);

    Ptr<IReadFile> m_file; // the archive; also pool handle 0
    uint32_t m_flags = 0;
    std::vector<SZipFileEntry> m_entries; // in the order of the name table
    CArchiveNameTable m_names;

    // The pool: handle 0 is the archive file, the others are clones of it. Members close on any
    // thread, so the pool (and the data positions found on first opens) have a lock of their own.
    mutable std::mutex m_mutex;
    struct SPoolHandle {
        Ptr<IReadFile> file;
        int32_t id;
    };
    std::vector<SPoolHandle> m_freeHandles; // clones not in use
    bool m_archiveFileInUse = false;
    int32_t m_cloneCount = 0;
    int32_t m_lastCloneId = 0; // clones are numbered from 1, never reused
    int32_t m_openCount = 0;
};

} // namespace vantor::io
