#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/io/IReadFile.h"

#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace vantor::io {

// The 30-byte local file header of a ZIP member as read (little-endian in the file). For a member
// whose sizes follow its data (flag bit 3) the CRC and sizes are those of the central directory.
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
    core::stringc simpleFileName;  // the lookup name (see ArchiveNames.h)
    core::stringc path;            // up to and including the last "/"; else empty
    uint32_t fileDataPosition = 0; // absolute offset of the member's data
    SZIPFileHeader header;
};

// Entries sort and are found by their simple names, byte by byte.
inline bool operator<(const SZipFileEntry& a, const SZipFileEntry& b) {
    return a.simpleFileName < b.simpleFileName;
}
inline bool operator<(const SZipFileEntry& entry, std::string_view name) {
    return std::string_view(entry.simpleFileName) < name;
}
inline bool operator<(std::string_view name, const SZipFileEntry& entry) {
    return name < std::string_view(entry.simpleFileName);
}

// True when the file starts with a ZIP local file header; the file's position is left unchanged.
bool isZipFile(IReadFile* file);

// Serves the members of a ZIP archive as read files. The local headers are read once, at
// construction; the table is sorted so that lookups are binary searches. A deflated member is
// inflated whole into memory and checked against its size and CRC; a stored member is a window on
// the archive: over its own clone of the archive file, or, with a handle pool, over one of the
// pool's handles, so that members open at the same time never share a position.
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

    // The CRC and sizes of a member with a data descriptor, from the central directory.
    struct SCentralRecord {
        uint32_t localHeaderOffset;
        uint32_t crc32;
        uint32_t compressedSize;
        uint32_t uncompressedSize;
    };

    // Reads the member header at the file's position and appends its entry; false at the end of the
    // members (any other signature) and at a member that cannot be read.
    bool readLocalHeader();
    // The central directory's record of the member whose local header is at the offset; null when the
    // archive has no readable central directory or it does not list the member.
    const SCentralRecord* findCentralRecord(uint32_t localHeaderOffset);
    void loadCentralDirectory();

    Ptr<IReadFile> openDeflated(const SZipFileEntry& entry);
    Ptr<IReadFile> openStored(const SZipFileEntry& entry);
    // A pool handle for a member about to open, and the release of one when the member closes.
    Ptr<IReadFile> takePoolHandle(int32_t& id);
    void givePoolHandle(const Ptr<IReadFile>& handle, int32_t id, bool keep);

    Ptr<IReadFile> m_file; // the archive; also pool handle 0
    uint32_t m_flags = 0;
    std::vector<SZipFileEntry> m_entries;

    // The pool: handle 0 is the archive file, the others are clones of it. Members close on any
    // thread, so its state has a lock of its own.
    mutable std::mutex m_poolMutex;
    struct SPoolHandle {
        Ptr<IReadFile> file;
        int32_t id;
    };
    std::vector<SPoolHandle> m_freeHandles; // clones not in use
    bool m_archiveFileInUse = false;
    int32_t m_cloneCount = 0;
    int32_t m_lastCloneId = 0; // clones are numbered from 1, never reused
    int32_t m_openCount = 0;

    std::vector<SCentralRecord> m_centralRecords; // sorted by local header offset
    bool m_centralDirectoryLoaded = false;
};

} // namespace vantor::io
