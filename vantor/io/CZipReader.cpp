/*
 * Builds a name-ordered table of an archive's members and opens them as read files. Construction
 * finds the end record near the archive's end and walks the central directory, or steps through
 * local headers if that fails. Opening goes from name to index to compression method, and both
 * methods first settle where the data begins. A stored member may borrow a pool handle, which its
 * window gives back on closing. One non-recursive mutex guards the pool and the data positions, so
 * a method holding it must not call another that locks it.
 */
#include "vantor/io/CZipReader.h"

#include "vantor/ILogSink.h"
#include "vantor/io/ArchiveMemberData.h"
#include "vantor/io/CLimitReadFile.h"
#include "vantor/io/CZipPoolReadFile.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vantor::io {

namespace {

// The record sizes here are the fixed parts in bytes; names, extra fields and comments of variable
// length come on top.
constexpr int32_t kLocalHeaderSize = 30;
// Signatures are compared after a little-endian read: the file bytes 50 4B 01 02 give 0x02014b50.
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr int32_t kCentralHeaderSize = 46;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr int32_t kEndRecordSize = 22;
constexpr int32_t kLongestComment = 0xFFFF;
// The large-file (zip64) forms: the end record's locator just before the end record, the record it
// points at, and the extra field that holds the sizes and offsets a member's record saturates.
constexpr uint32_t kLargeEndLocatorSignature = 0x07064b50;
constexpr int32_t kLargeEndLocatorSize = 20;
constexpr uint32_t kLargeEndRecordSignature = 0x06064b50;
constexpr int32_t kLargeEndRecordSize = 56;
constexpr uint16_t kLargeFileExtraId = 0x0001;
// A field with all bits set says that the real value did not fit and stands in a large-file
// record.
constexpr uint32_t kSaturated32 = 0xFFFFFFFF;
constexpr uint16_t kSaturated16 = 0xFFFF;

// File positions and read counts are passed as int32_t, so anything above this must be refused
// before it is narrowed.
constexpr uint64_t kLargestPosition = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

// Needs 30 readable bytes. Reading field by field keeps the result independent of the struct's
// padding and the host's byte order.
SZIPFileHeader parseLocalHeader(const uint8_t* bytes) {
    SZIPFileHeader header;
    header.signature = readLittleEndian32(bytes);
    header.versionToExtract = readLittleEndian16(bytes + 4);
    header.generalBitFlag = readLittleEndian16(bytes + 6);
    header.compressionMethod = readLittleEndian16(bytes + 8);
    header.lastModFileTime = readLittleEndian16(bytes + 10);
    header.lastModFileDate = readLittleEndian16(bytes + 12);
    header.crc32 = readLittleEndian32(bytes + 14);
    header.compressedSize = readLittleEndian32(bytes + 18);
    header.uncompressedSize = readLittleEndian32(bytes + 22);
    header.fileNameLength = readLittleEndian16(bytes + 26);
    header.extraFieldLength = readLittleEndian16(bytes + 28);
    return header;
}

// The values a large-file extra field holds, each present only where the header's own field is
// saturated, in this order: uncompressed size, compressed size, local header offset.
struct SLargeFileValues {
    uint64_t uncompressedSize;
    uint64_t compressedSize;
    uint64_t localHeaderOffset;
};

// The caller fills values from the header first, and only saturated ones are replaced. Saturation
// of the offset is passed in because a local header has no offset field: scanLocalHeaders hands
// over 0 and false.
void readLargeFileExtra(const uint8_t* extra, std::size_t length, bool offsetSaturated, SLargeFileValues& values) {
    std::size_t at = 0;
    while (at + 4 <= length) {
        const uint16_t id = readLittleEndian16(extra + at);
        const std::size_t size = readLittleEndian16(extra + at + 2);
        const uint8_t* field = extra + at + 4;
        at += 4 + size;
        // Foreign fields are stepped over. A field that claims more bytes than remain also lands
        // here, and since at is then past length the loop ends without reading it.
        if (id != kLargeFileExtraId || at > length) {
            continue;
        }
        std::size_t used = 0;
        // Values are packed without gaps. With an uncompressed size of 1000 and the other two
        // saturated, the compressed size comes from byte 0 of the field and the offset from byte
        // 8.
        for (uint64_t* value : {&values.uncompressedSize, &values.compressedSize, &values.localHeaderOffset}) {
            const bool saturated = value == &values.localHeaderOffset ? offsetSaturated : *value == kSaturated32;
            // A saturated value with fewer than 8 bytes left keeps its mark; for a compressed size
            // or an offset, the callers' comparison with the archive size decides what follows.
            if (saturated && used + 8 <= size) {
                *value = readLittleEndian64(field + used);
                used += 8;
            }
        }
        return;
    }
}

// A short read counts as failure, so callers can parse the whole buffer after true. A count of
// zero succeeds without touching the file, which lets an empty vector's data pointer be passed.
bool readExactlyAt(IReadFile& file, void* buffer, uint64_t count, uint64_t offset) {
    if (count == 0) {
        return true;
    }
    if (count > kLargestPosition || offset > kLargestPosition) {
        return false;
    }
    return file.readAt(buffer, static_cast<int32_t>(count), static_cast<int32_t>(offset)) ==
           static_cast<int32_t>(count);
}

void logMember(const char* text, const char* name) {
    os::Printer::logHint(text, name, ELL_ERROR);
}

// A stored name is a C text: it ends at its first zero byte.
void logMember(const char* text, std::string_view storedName) {
    // The view points into raw record bytes with no terminator of its own, so a copy is made for
    // c_str. Without a zero byte, find gives npos and substr keeps the full name.
    const core::stringc name(storedName.substr(0, storedName.find('\0')));
    logMember(text, name.c_str());
}

} // namespace

// Looks at the first four bytes alone: an archive without members starts with its end record and
// so answers false.
bool isZipFile(IReadFile* file) {
    if (file == nullptr) {
        return false;
    }
    const int32_t position = file->getPos();
    uint8_t signature[4] = {};
    file->seek(0, false);
    const int32_t got = file->read(signature, 4);
    // Done before the result is judged, so a short read restores the caller's position too.
    file->seek(position, false);
    return got == 4 && readLittleEndian32(signature) == CZipReader::kLocalHeaderSignature;
}

CZipReader::CZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths, int32_t poolSize)
    : m_file(file),
      m_flags((ignoreCase ? kIgnoreCase : 0) | (ignorePaths ? kIgnorePaths : 0) | (poolSize != 0 ? kPooledHandles : 0)),
      m_names(ignoreCase, ignorePaths) {
    if (m_file == nullptr) {
        return;
    }
    std::vector<SZipFileEntry> entries;
    // The scan runs only when no directory could be read. A directory damaged partway still
    // answers true, and the members before the damage make up the table.
    if (!readCentralDirectory(entries)) {
        scanLocalHeaders(entries);
    }
    // The name lengths are summed first so that the table can reserve its room for entries and
    // text in one step.
    std::size_t nameBytes = 0;
    for (const SZipFileEntry& entry : entries) {
        nameBytes += entry.simpleFileName.size();
    }
    m_names.reserve(entries.size(), nameBytes);
    for (const SZipFileEntry& entry : entries) {
        m_names.add(entry.simpleFileName);
    }
    // Entries must be moved into the order the sort answers: findFile returns a position in the
    // name table, and openFileByIndex uses the same number in m_entries.
    m_entries = CArchiveNameTable::inTableOrder(std::move(entries), m_names.sort());
    // The pool size reserves room in the free list, less one because handle 0 is the archive file
    // and is not kept there. It sets no upper limit: takePoolHandle clones whenever no handle is
    // free.
    if (poolSize >= 2) {
        m_freeHandles.reserve(static_cast<std::size_t>(poolSize - 1));
    }
}

CZipReader::~CZipReader() = default;

bool CZipReader::findCentralDirectory(SDirectoryPlace& place, std::vector<uint8_t>& tail, int64_t& tailStart) {
    // The end record lies within the last 22 bytes plus the longest comment; its large-file locator
    // just before it.
    const int64_t size = m_file->getSize();
    if (size < kEndRecordSize) {
        return false;
    }
    // At most 22 + 65535 + 20 = 65577 bytes are read. A 1000-byte archive is read whole, giving
    // tailStart 0 and a first candidate at 978.
    const int64_t tailSize = std::min<int64_t>(size, kEndRecordSize + kLongestComment + kLargeEndLocatorSize);
    tailStart = size - tailSize;
    tail.resize(static_cast<std::size_t>(tailSize));
    if (!readExactlyAt(*m_file, tail.data(), tail.size(), static_cast<uint64_t>(tailStart))) {
        return false;
    }
    // Searches backwards, so the last fitting end record wins. The comment length is tested as
    // well, because the signature bytes may turn up by chance; bytes after the comment are
    // tolerated.
    int64_t end = tailSize - kEndRecordSize;
    while (end >= 0) {
        const uint8_t* record = &tail[static_cast<std::size_t>(end)];
        if (readLittleEndian32(record) == kEndRecordSignature &&
            end + kEndRecordSize + readLittleEndian16(record + 20) <= tailSize) {
            break;
        }
        --end;
    }
    if (end < 0) {
        return false;
    }
    const uint8_t* record = &tail[static_cast<std::size_t>(end)];
    place.count = readLittleEndian16(record + 10);
    place.size = readLittleEndian32(record + 12);
    place.offset = readLittleEndian32(record + 16);
    // The directory has to end at or before this position, an absolute offset in the archive,
    // unlike end, which counts from tailStart.
    uint64_t directoryEnd = static_cast<uint64_t>(tailStart + end);

    // One saturated field is enough to look for the locator, and end must leave 20 bytes before
    // the record or the look back would leave the buffer.
    if ((place.count == kSaturated16 || place.size == kSaturated32 || place.offset == kSaturated32) &&
        end >= kLargeEndLocatorSize && readLittleEndian32(record - kLargeEndLocatorSize) == kLargeEndLocatorSignature) {
        const uint64_t largeEnd = readLittleEndian64(record - kLargeEndLocatorSize + 8);
        uint8_t large[kLargeEndRecordSize];
        // The large record must end before its own locator. If any test fails, the values of the
        // plain end record stay in force.
        if (largeEnd + kLargeEndRecordSize <= directoryEnd - kLargeEndLocatorSize &&
            readExactlyAt(*m_file, large, kLargeEndRecordSize, largeEnd) &&
            readLittleEndian32(large) == kLargeEndRecordSignature) {
            place.count = readLittleEndian64(large + 32);
            place.size = readLittleEndian64(large + 40);
            place.offset = readLittleEndian64(large + 48);
            // The large record now follows the directory, so it becomes the new limit for the
            // range check below.
            directoryEnd = largeEnd;
        }
    }
    // Some streaming writers saturate the offset without writing the large-file records: the
    // directory then ends where the end record begins.
    if (place.offset == kSaturated32 && place.size <= directoryEnd) {
        // With the end record at 5000 and a directory of 300 bytes, the offset becomes 4700.
        place.offset = directoryEnd - place.size;
    }
    // Subtracting after the first comparison keeps the test exact, where offset + size could wrap
    // around in 64 bits. Callers rely on this range when they index the directory.
    if (place.offset > directoryEnd || place.size > directoryEnd - place.offset) {
        logMember("Zip central directory lies outside the archive", m_file->getFileName());
        return false;
    }
    return true;
}

bool CZipReader::readCentralDirectory(std::vector<SZipFileEntry>& entries) {
    SDirectoryPlace place;
    std::vector<uint8_t> tail;
    int64_t tailStart = 0;
    if (!findCentralDirectory(place, tail, tailStart)) {
        return false;
    }
    // The directory in one read, unless it already lies within the end of the file read above.
    std::vector<uint8_t> read;
    const uint8_t* directory = nullptr;
    // The range check ended the directory at or before the end record, which lies in the tail, so
    // a directory that starts in the tail is wholly inside it.
    if (place.offset >= static_cast<uint64_t>(tailStart)) {
        directory = tail.data() + (place.offset - static_cast<uint64_t>(tailStart));
    } else {
        read.resize(static_cast<std::size_t>(place.size));
        if (!readExactlyAt(*m_file, read.data(), place.size, place.offset)) {
            logMember("Zip central directory cannot be read", m_file->getFileName());
            return false;
        }
        directory = read.data();
    }

    const uint64_t archiveSize = static_cast<uint64_t>(m_file->getSize());
    // The count comes from the archive, so the reservation is also bounded by what the bytes can
    // hold: a count of 65535 with 460 bytes reserves 10 entries.
    entries.reserve(static_cast<std::size_t>(std::min<uint64_t>(place.count, place.size / kCentralHeaderSize)));
    std::size_t at = 0;
    for (uint64_t i = 0; i < place.count; ++i) {
        const uint8_t* record = directory + at;
        // The fixed part must fit before its fields are read, and the full record with its
        // variable parts is tested again below. Either failure ends the walk but keeps the entries
        // gathered so far.
        if (at + kCentralHeaderSize > place.size || readLittleEndian32(record) != kCentralHeaderSignature) {
            logMember("Zip central directory is damaged", m_file->getFileName());
            break;
        }
        const uint16_t nameLength = readLittleEndian16(record + 28);
        const uint16_t extraLength = readLittleEndian16(record + 30);
        const uint16_t commentLength = readLittleEndian16(record + 32);
        const std::size_t recordSize = kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (at + recordSize > place.size) {
            logMember("Zip central directory is damaged", m_file->getFileName());
            break;
        }
        // Advancing before the member is checked lets the continue statements below drop one
        // member and go on with the next record.
        at += recordSize;

        // From the version needed on, a central record holds the local header's fields in the same
        // layout, two bytes further on (after the version that made it).
        SZipFileEntry entry;
        entry.header = parseLocalHeader(record + 2);
        // The shifted parse reads the signature from the wrong bytes, so the local header's value
        // is put in its place.
        entry.header.signature = kLocalHeaderSignature;
        const uint32_t localOffset = readLittleEndian32(record + 42);
        SLargeFileValues values{entry.header.uncompressedSize, entry.header.compressedSize, localOffset};
        readLargeFileExtra(record + kCentralHeaderSize + nameLength, extraLength, localOffset == kSaturated32, values);

        const std::string_view name(reinterpret_cast<const char*>(record + kCentralHeaderSize), nameLength);
        // The data follows the local header and the name at least: it must lie within the archive.
        if (values.compressedSize > archiveSize || values.localHeaderOffset > archiveSize ||
            values.localHeaderOffset + kLocalHeaderSize + nameLength + values.compressedSize > archiveSize) {
            // With an archive of 1000 bytes, an offset of 900, a 10-byte name and 70 bytes of
            // data, the sum is 1010 and the member is dropped. The two single comparisons come
            // first so that the sum cannot wrap.
            logMember("Zip member runs past the end of the archive", name);
            continue;
        }
        // The entry keeps its sizes in 32 bits; a larger one would be cut off by the casts below.
        if (values.uncompressedSize > kSaturated32) {
            logMember("Zip member is too large", name);
            continue;
        }
        // The resolved values replace any saturated marks, so opening a member needs no knowledge
        // of the large-file fields.
        entry.header.compressedSize = static_cast<uint32_t>(values.compressedSize);
        entry.header.uncompressedSize = static_cast<uint32_t>(values.uncompressedSize);
        entry.localHeaderOffset = static_cast<uint32_t>(values.localHeaderOffset);
        addEntry(entries, std::move(entry), name);
    }
    return true;
}

// Each header gives the position of the next one. The first failure ends the scan and keeps the
// members already added, since nothing tells where a later header would start.
void CZipReader::scanLocalHeaders(std::vector<SZipFileEntry>& entries) {
    const uint64_t archiveSize = static_cast<uint64_t>(m_file->getSize());
    uint64_t position = 0;
    std::vector<uint8_t> nameAndExtra;
    for (;;) {
        uint8_t raw[kLocalHeaderSize];
        if (!readExactlyAt(*m_file, raw, kLocalHeaderSize, position)) {
            return;
        }
        SZipFileEntry entry;
        entry.header = parseLocalHeader(raw);
        // This refers into entry, so it must not be used once entry has been moved into the list.
        const SZIPFileHeader& header = entry.header;
        if (header.signature != kLocalHeaderSignature) {
            return; // whatever follows the last member
        }
        nameAndExtra.resize(header.fileNameLength + header.extraFieldLength);
        if (!readExactlyAt(*m_file, nameAndExtra.data(), nameAndExtra.size(), position + kLocalHeaderSize)) {
            return;
        }
        const std::string_view name(reinterpret_cast<const char*>(nameAndExtra.data()), header.fileNameLength);
        // Without a central directory the end of a member whose sizes follow its data is unknown.
        if ((header.generalBitFlag & kFlagDataDescriptor) != 0) {
            logMember("Zip member with a data descriptor is not in the central directory", name);
            return;
        }
        SLargeFileValues values{header.uncompressedSize, header.compressedSize, 0};
        readLargeFileExtra(nameAndExtra.data() + header.fileNameLength, header.extraFieldLength, false, values);
        // A header at 0 with an 8-byte name and no extra field puts the data at 38; with 100 bytes
        // of data the next header is expected at 138.
        const uint64_t dataPosition = position + kLocalHeaderSize + nameAndExtra.size();
        if (values.compressedSize > archiveSize || dataPosition + values.compressedSize > archiveSize ||
            values.uncompressedSize > kSaturated32) {
            logMember("Zip member runs past the end of the archive", name);
            return;
        }
        entry.header.compressedSize = static_cast<uint32_t>(values.compressedSize);
        entry.header.uncompressedSize = static_cast<uint32_t>(values.uncompressedSize);
        entry.localHeaderOffset = static_cast<uint32_t>(position);
        // The local header has just been read, so the position is stored now and
        // resolveDataPosition returns at once for this entry.
        entry.fileDataPosition = static_cast<uint32_t>(dataPosition);
        addEntry(entries, std::move(entry), name);
        position = dataPosition + values.compressedSize;
    }
}

void CZipReader::addEntry(std::vector<SZipFileEntry>& entries, SZipFileEntry&& entry,
                          std::string_view storedName) const {
    // A name is a C text: it ends at its first zero byte.
    entry.zipFileName.assign(storedName.substr(0, storedName.find('\0')));
    // A member without a name is still appended, with empty lookup name and path, so it can be
    // reached by index.
    if (entry.header.fileNameLength != 0) {
        // Folding comes before the split so that the lookup name and the path are both cut from
        // the folded text.
        if ((m_flags & kIgnoreCase) != 0) {
            CArchiveNameTable::foldCase(entry.zipFileName);
        }
        CArchiveNameTable::splitStoredName(entry.zipFileName, (m_flags & kIgnorePaths) != 0, entry.simpleFileName,
                                           entry.path);
    }
    entries.push_back(std::move(entry));
}

// Call this before using fileDataPosition. Zero can serve as "not yet known" because data always
// lies at least 30 bytes into the archive. A failure leaves the zero, so the next open tries
// again.
bool CZipReader::resolveDataPosition(SZipFileEntry& entry) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (entry.fileDataPosition != 0) {
        return true;
    }
    uint8_t raw[kLocalHeaderSize];
    if (!readExactlyAt(*m_file, raw, kLocalHeaderSize, entry.localHeaderOffset) ||
        readLittleEndian32(raw) != kLocalHeaderSignature) {
        logMember("Zip member has no local header", entry.simpleFileName.c_str());
        return false;
    }
    // The local name and extra field may differ in length from the central directory's.
    const uint64_t dataPosition = static_cast<uint64_t>(entry.localHeaderOffset) + kLocalHeaderSize +
                                  readLittleEndian16(raw + 26) + readLittleEndian16(raw + 28);
    // The directory walk checked the range with the central name length; the local lengths can be
    // larger, so the end is checked again. An offset of 100 with a name of 8 and an extra field of
    // 20 gives 158.
    if (dataPosition + entry.header.compressedSize > static_cast<uint64_t>(m_file->getSize())) {
        logMember("Zip member runs past the end of the archive", entry.simpleFileName.c_str());
        return false;
    }
    entry.fileDataPosition = static_cast<uint32_t>(dataPosition);
    return true;
}

int32_t CZipReader::findFile(const char* fileName) const {
    return m_names.find(fileName);
}

Ptr<IReadFile> CZipReader::openFile(const char* fileName) {
    // A name that is not found gives -1, which openFileByIndex turns into null.
    return openFileByIndex(findFile(fileName));
}

const SZipFileEntry* CZipReader::getEntry(int32_t index) const {
    if (index < 0 || index >= getFileCount()) {
        return nullptr;
    }
    // The table keeps its size after construction, so the pointer stays valid as long as the
    // reader does.
    return &m_entries[static_cast<std::size_t>(index)];
}

Ptr<IReadFile> CZipReader::openFileByIndex(int32_t index) {
    if (index < 0 || index >= getFileCount()) {
        return nullptr;
    }
    SZipFileEntry& entry = m_entries[static_cast<std::size_t>(index)];
    // The method comes from the entry's header, so an unsupported one is refused before the
    // archive is read.
    switch (entry.header.compressionMethod) {
    case kMethodDeflated:
        return openDeflated(entry);
    case kMethodStored:
        return openStored(entry);
    default:
        logMember("file has unsupported compression method.", entry.simpleFileName.c_str());
        return nullptr;
    }
}

Ptr<IReadFile> CZipReader::openDeflated(SZipFileEntry& entry) {
    if (!resolveDataPosition(entry)) {
        return nullptr;
    }
    // The result is whole or absent: the stored size and CRC go in with the data, and bytes are
    // passed on only for Read.
    SMemberData data = inflateMember(*m_file, entry.fileDataPosition, entry.header.compressedSize,
                                     entry.header.uncompressedSize, entry.header.crc32);
    switch (data.result) {
    case EMemberData::Read:
        // The file takes over the inflated bytes, so it needs no archive handle. It is named with
        // zipFileName, while stored members carry the lookup name.
        return createMemberFile(std::move(data.bytes), entry.header.uncompressedSize, entry.zipFileName.c_str());
    case EMemberData::OutOfMemory:
        logMember("Not enough memory for decompressing", entry.simpleFileName.c_str());
        return nullptr;
    case EMemberData::Damaged:
        break;
    }
    logMember("Error decompressing", entry.simpleFileName.c_str());
    return nullptr;
}

Ptr<IReadFile> CZipReader::openStored(SZipFileEntry& entry) {
    // A stored member's data is the member: sizes that differ mean a damaged header, and a window of
    // the larger one would serve the next member's bytes.
    if (entry.header.compressedSize != entry.header.uncompressedSize) {
        logMember("Stored member sizes do not agree", entry.simpleFileName.c_str());
        return nullptr;
    }
    if (!resolveDataPosition(entry)) {
        return nullptr;
    }
    // These are taken after resolveDataPosition has succeeded, as the start is zero before that.
    const auto size = static_cast<int32_t>(entry.header.uncompressedSize);
    const auto start = static_cast<int32_t>(entry.fileDataPosition);

    if ((m_flags & kPooledHandles) == 0) {
        // Windows read the archive at their own offsets: they share its one handle, so no member open
        // reopens the archive (nor checks its checksum again).
        return Ptr<IReadFile>(
            new CLimitReadFile(m_file.get(), start, size, entry.simpleFileName.c_str(), nullptr, false));
    }
    int32_t id = 0;
    Ptr<IReadFile> handle = takePoolHandle(id);
    // The archive file itself passes this trivially; the test is for clones, whose size must match
    // the archive's.
    if (handle->getSize() != m_file->getSize()) {
        // A clone that did not open is not kept for the next member.
        givePoolHandle(handle, id, id == 0);
        return nullptr;
    }
    // From here the window owns the loan, and its reference to this reader keeps the pool alive
    // until it closes.
    return Ptr<IReadFile>(new CZipPoolReadFile(this, handle.get(), id, start, size, entry.simpleFileName.c_str()));
}

// Prefers the archive file, then the clone returned last, then a new clone. Three members open at
// once get ids 0, 1 and 2 with two clones; if the first closes, the next open gets id 0 again.
Ptr<IReadFile> CZipReader::takePoolHandle(int32_t& id) {
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_openCount;
    if (!m_archiveFileInUse) {
        m_archiveFileInUse = true;
        id = 0;
        return m_file;
    }
    if (!m_freeHandles.empty()) {
        SPoolHandle handle = std::move(m_freeHandles.back());
        m_freeHandles.pop_back();
        id = handle.id;
        return handle.file;
    }
    ++m_cloneCount;
    id = ++m_lastCloneId;
    return m_file->clone(false);
}

// Each takePoolHandle needs exactly one matching call, or the open count drifts. For id 0 keep has
// no effect, since the archive file is just marked as unused.
void CZipReader::givePoolHandle(const Ptr<IReadFile>& handle, int32_t id, bool keep) {
    std::lock_guard<std::mutex> hold(m_mutex);
    --m_openCount;
    if (id == 0) {
        m_archiveFileInUse = false;
    } else if (keep) {
        m_freeHandles.push_back({handle, id});
    } else {
        // The clone is not listed again, so it goes away with the last reference to it.
        --m_cloneCount;
    }
}

// Clones in use are not in the free list and stay untouched. With ids 0 to 3 handed out and two
// clones closed again, two members are open: the call answers 2 and the clone count drops from 3
// to 1.
int32_t CZipReader::trimPool() {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_openCount < 2) {
        return 0;
    }
    const auto released = static_cast<int32_t>(m_freeHandles.size());
    m_freeHandles.clear();
    m_cloneCount -= released;
    return released;
}

int32_t CZipReader::getOpenCount() const {
    // The lock is needed even for a plain read, because a member closing on another thread may
    // change the count.
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_openCount;
}

int32_t CZipReader::getPoolCloneCount() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_cloneCount;
}

} // namespace vantor::io
