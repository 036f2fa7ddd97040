#include "vantor/io/CZipReader.h"

#include "vantor/ILogSink.h"
#include "vantor/core/heapsort.h"
#include "vantor/io/ArchiveNames.h"
#include "vantor/io/CLimitReadFile.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/CZipPoolReadFile.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/memory/VantorAlloc.h"
#include "vantor/os/Printer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace vantor::io {

namespace {

constexpr int32_t kLocalHeaderSize = 30;
constexpr uint32_t kDataDescriptorSignature = 0x08074b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndOfCentralDirectorySignature = 0x06054b50;
constexpr int32_t kCentralHeaderSize = 46;
constexpr int32_t kEndOfCentralDirectorySize = 22;
constexpr int32_t kLongestArchiveComment = 0xFFFF;

// Deflate cannot compress better than 1032 to 1, so a header that promises more is lying; the bound
// keeps a damaged header from asking for gigabytes before a byte is inflated.
constexpr uint64_t kDeflateMaximumRatio = 1032;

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

bool readExactly(IReadFile& file, void* buffer, int32_t count) {
    return count == 0 || file.read(buffer, count) == count;
}

void logMemberError(const char* text, const SZipFileEntry& entry) {
    os::Printer::logHint(text, entry.simpleFileName.c_str(), ELL_ERROR);
}

} // namespace

bool isZipFile(IReadFile* file) {
    if (file == nullptr) {
        return false;
    }
    const int32_t position = file->getPos();
    uint8_t signature[4] = {};
    file->seek(0, false);
    const int32_t got = file->read(signature, 4);
    file->seek(position, false);
    return got == 4 && readLittleEndian32(signature) == CZipReader::kLocalHeaderSignature;
}

CZipReader::CZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths, int32_t poolSize)
    : m_file(file), m_flags((ignoreCase ? kIgnoreCase : 0) | (ignorePaths ? kIgnorePaths : 0) |
                            (poolSize != 0 ? kPooledHandles : 0)) {
    if (m_file == nullptr) {
        return;
    }
    while (readLocalHeader()) {
    }
    if (m_entries.size() > 1) {
        core::heapsort(m_entries);
    }
    if (poolSize >= 2) {
        m_freeHandles.reserve(static_cast<std::size_t>(poolSize - 1));
    }
    // The central directory served the scan only.
    m_centralRecords.clear();
    m_centralRecords.shrink_to_fit();
}

CZipReader::~CZipReader() = default;

bool CZipReader::readLocalHeader() {
    const int32_t headerPosition = m_file->getPos();
    uint8_t raw[kLocalHeaderSize];
    if (!readExactly(*m_file, raw, kLocalHeaderSize)) {
        return false;
    }
    SZipFileEntry entry;
    entry.header = parseLocalHeader(raw);
    if (entry.header.signature != kLocalHeaderSignature) {
        return false; // the central directory, or whatever follows the last member
    }

    entry.zipFileName.resize(entry.header.fileNameLength);
    if (!readExactly(*m_file, entry.zipFileName.data(), entry.header.fileNameLength)) {
        return false;
    }
    // A name is a C text: it ends at its first zero byte.
    entry.zipFileName.resize(std::strlen(entry.zipFileName.c_str()));
    if (entry.header.extraFieldLength != 0 && !m_file->seek(entry.header.extraFieldLength, true)) {
        return false;
    }
    const int32_t dataPosition = m_file->getPos();
    entry.fileDataPosition = static_cast<uint32_t>(dataPosition);

    // The local header of a member with a data descriptor may hold zeros for its CRC and sizes: the
    // central directory has them. Without them the member's end, and so the next member, is unknown.
    const bool hasDataDescriptor = (entry.header.generalBitFlag & kFlagDataDescriptor) != 0;
    if (hasDataDescriptor) {
        const SCentralRecord* record = findCentralRecord(static_cast<uint32_t>(headerPosition));
        if (record == nullptr) {
            os::Printer::logHint("Zip member with a data descriptor is not in the central directory",
                                 entry.zipFileName.c_str(), ELL_ERROR);
            return false;
        }
        entry.header.crc32 = record->crc32;
        entry.header.compressedSize = record->compressedSize;
        entry.header.uncompressedSize = record->uncompressedSize;
    }

    if (static_cast<int64_t>(dataPosition) + entry.header.compressedSize > m_file->getSize()) {
        os::Printer::logHint("Zip member runs past the end of the archive", entry.zipFileName.c_str(), ELL_ERROR);
        return false;
    }
    m_file->seek(dataPosition + static_cast<int32_t>(entry.header.compressedSize), false);

    if (hasDataDescriptor) {
        // CRC-32, compressed and uncompressed size, after an optional signature.
        uint8_t descriptor[8] = {};
        const int32_t got = m_file->read(descriptor, 8);
        const bool withSignature = got == 8 && readLittleEndian32(descriptor) == kDataDescriptorSignature &&
                                   readLittleEndian32(descriptor + 4) == entry.header.crc32;
        const int64_t next =
            static_cast<int64_t>(dataPosition) + entry.header.compressedSize + (withSignature ? 16 : 12);
        if (next > m_file->getSize() || !m_file->seek(static_cast<int32_t>(next), false)) {
            m_file->seek(m_file->getSize(), false); // the scan ends after this member
        }
    }

    if (entry.header.fileNameLength != 0) {
        if ((m_flags & kIgnoreCase) != 0) {
            foldArchiveNameCase(entry.zipFileName);
        }
        splitArchiveName(entry.zipFileName, (m_flags & kIgnorePaths) != 0, entry.simpleFileName, entry.path);
    }
    m_entries.push_back(std::move(entry));
    return true;
}

const CZipReader::SCentralRecord* CZipReader::findCentralRecord(uint32_t localHeaderOffset) {
    if (!m_centralDirectoryLoaded) {
        m_centralDirectoryLoaded = true;
        const int32_t position = m_file->getPos();
        loadCentralDirectory();
        m_file->seek(position, false);
    }
    const auto found = std::lower_bound(
        m_centralRecords.begin(), m_centralRecords.end(), localHeaderOffset,
        [](const SCentralRecord& record, uint32_t offset) { return record.localHeaderOffset < offset; });
    if (found == m_centralRecords.end() || found->localHeaderOffset != localHeaderOffset) {
        return nullptr;
    }
    return &*found;
}

void CZipReader::loadCentralDirectory() {
    // The end record lies within the last 22 bytes plus the longest comment.
    const int32_t size = m_file->getSize();
    if (size < kEndOfCentralDirectorySize) {
        return;
    }
    const int32_t tailSize = std::min(size, kEndOfCentralDirectorySize + kLongestArchiveComment);
    std::vector<uint8_t> tail(static_cast<std::size_t>(tailSize));
    if (!m_file->seek(size - tailSize, false) || !readExactly(*m_file, tail.data(), tailSize)) {
        return;
    }
    int32_t end = tailSize - kEndOfCentralDirectorySize;
    while (end >= 0 && readLittleEndian32(&tail[static_cast<std::size_t>(end)]) != kEndOfCentralDirectorySignature) {
        --end;
    }
    if (end < 0) {
        return;
    }
    const uint8_t* record = &tail[static_cast<std::size_t>(end)];
    const uint16_t count = readLittleEndian16(record + 10);
    const uint32_t directorySize = readLittleEndian32(record + 12);
    const uint32_t directoryOffset = readLittleEndian32(record + 16);
    const int64_t endPosition = static_cast<int64_t>(size) - tailSize + end;
    if (static_cast<int64_t>(directoryOffset) + directorySize > endPosition) {
        return;
    }
    std::vector<uint8_t> directory(directorySize);
    if (!m_file->seek(static_cast<int32_t>(directoryOffset), false) ||
        !readExactly(*m_file, directory.data(), static_cast<int32_t>(directorySize))) {
        return;
    }
    std::size_t at = 0;
    m_centralRecords.reserve(count);
    for (uint16_t i = 0; i < count && at + kCentralHeaderSize <= directory.size(); ++i) {
        const uint8_t* header = &directory[at];
        if (readLittleEndian32(header) != kCentralHeaderSignature) {
            break;
        }
        m_centralRecords.push_back({readLittleEndian32(header + 42), readLittleEndian32(header + 16),
                                    readLittleEndian32(header + 20), readLittleEndian32(header + 24)});
        at += kCentralHeaderSize + readLittleEndian16(header + 28) + readLittleEndian16(header + 30) +
              readLittleEndian16(header + 32);
    }
    std::sort(m_centralRecords.begin(), m_centralRecords.end(), [](const SCentralRecord& a, const SCentralRecord& b) {
        return a.localHeaderOffset < b.localHeaderOffset;
    });
}

int32_t CZipReader::findFile(const char* fileName) const {
    core::stringc storage;
    const std::string_view name =
        archiveLookupName(fileName, (m_flags & kIgnoreCase) != 0, (m_flags & kIgnorePaths) != 0, storage);
    return core::binary_search(m_entries, name);
}

Ptr<IReadFile> CZipReader::openFile(const char* fileName) {
    return openFileByIndex(findFile(fileName));
}

const SZipFileEntry* CZipReader::getEntry(int32_t index) const {
    if (index < 0 || index >= getFileCount()) {
        return nullptr;
    }
    return &m_entries[static_cast<std::size_t>(index)];
}

Ptr<IReadFile> CZipReader::openFileByIndex(int32_t index) {
    const SZipFileEntry* entry = getEntry(index);
    if (entry == nullptr) {
        return nullptr;
    }
    switch (entry->header.compressionMethod) {
    case kMethodDeflated:
        return openDeflated(*entry);
    case kMethodStored:
        return openStored(*entry);
    default:
        logMemberError("file has unsupported compression method.", *entry);
        return nullptr;
    }
}

Ptr<IReadFile> CZipReader::openDeflated(const SZipFileEntry& entry) {
    const uint32_t compressedSize = entry.header.compressedSize;
    const uint32_t uncompressedSize = entry.header.uncompressedSize;
    if (uncompressedSize > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
        uncompressedSize > compressedSize * kDeflateMaximumRatio + kDeflateMaximumRatio) {
        logMemberError("Error decompressing", entry);
        return nullptr;
    }

    // An archive in memory is inflated in place; any other is read into a block first.
    int32_t ignored = 0;
    const auto* archiveBytes = static_cast<const uint8_t*>(m_file->getBuffer(&ignored));
    void* compressed = nullptr;
    void* uncompressed = memory::tryVantorAlloc(uncompressedSize != 0 ? uncompressedSize : 1);
    if (archiveBytes == nullptr) {
        compressed = memory::tryVantorAlloc(compressedSize != 0 ? compressedSize : 1);
    }
    if (uncompressed == nullptr || (archiveBytes == nullptr && compressed == nullptr)) {
        logMemberError("Not enough memory for decompressing", entry);
        VantorFree(uncompressed);
        VantorFree(compressed);
        return nullptr;
    }
    const uint8_t* input =
        archiveBytes != nullptr ? archiveBytes + entry.fileDataPosition : static_cast<const uint8_t*>(compressed);
    if (archiveBytes == nullptr) {
        // With a pool, the archive file may be an open member's handle, read on another thread: the
        // compressed bytes come through a free handle of the pool instead.
        int32_t id = -1;
        const Ptr<IReadFile> source = (m_flags & kPooledHandles) != 0 ? takePoolHandle(id) : m_file;
        const bool read = source->seek(static_cast<int32_t>(entry.fileDataPosition), false) &&
                          readExactly(*source, compressed, static_cast<int32_t>(compressedSize));
        if (id >= 0) {
            givePoolHandle(source, id, source->getSize() == m_file->getSize());
        }
        if (!read) {
            logMemberError("Error decompressing", entry);
            VantorFree(uncompressed);
            VantorFree(compressed);
            return nullptr;
        }
    }

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = compressedSize;
    stream.next_out = static_cast<Bytef*>(uncompressed);
    stream.avail_out = uncompressedSize;
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        logMemberError("Error decompressing", entry);
        VantorFree(uncompressed);
        VantorFree(compressed);
        return nullptr;
    }
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    VantorFree(compressed);

    // Only a stream that ends where the header says, with the header's CRC, is the member.
    if (result != Z_STREAM_END || produced != uncompressedSize ||
        crc32(0L, static_cast<const Bytef*>(uncompressed), uncompressedSize) != entry.header.crc32) {
        logMemberError("Error decompressing", entry);
        VantorFree(uncompressed);
        return nullptr;
    }
    return createMemoryReadFile(uncompressed, static_cast<int32_t>(uncompressedSize), entry.zipFileName.c_str(), true);
}

Ptr<IReadFile> CZipReader::openStored(const SZipFileEntry& entry) {
    // A stored member's data is the member: sizes that differ mean a damaged header, and a window of
    // the larger one would serve the next member's bytes.
    if (entry.header.compressedSize != entry.header.uncompressedSize) {
        logMemberError("Stored member sizes do not agree", entry);
        return nullptr;
    }
    const auto size = static_cast<int32_t>(entry.header.uncompressedSize);
    const auto position = static_cast<int32_t>(entry.fileDataPosition);

    if ((m_flags & kPooledHandles) == 0) {
        m_file->seek(position, false);
        Ptr<CLimitReadFile> window(new CLimitReadFile(m_file.get(), size, entry.simpleFileName.c_str(), nullptr, true));
        // The clone reopens the archive (and checks it again): a clone that did not open reads nothing.
        if (window->getUnderlyingFile()->getSize() != m_file->getSize()) {
            return nullptr;
        }
        return window;
    }

    int32_t id = 0;
    Ptr<IReadFile> handle = takePoolHandle(id);
    if (handle->getSize() != m_file->getSize() || !handle->seek(position, false)) {
        // A clone that did not open is not kept for the next member.
        givePoolHandle(handle, id, id == 0);
        return nullptr;
    }
    return Ptr<IReadFile>(new CZipPoolReadFile(this, handle.get(), id, size, entry.simpleFileName.c_str()));
}

Ptr<IReadFile> CZipReader::takePoolHandle(int32_t& id) {
    std::lock_guard<std::mutex> hold(m_poolMutex);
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

void CZipReader::givePoolHandle(const Ptr<IReadFile>& handle, int32_t id, bool keep) {
    std::lock_guard<std::mutex> hold(m_poolMutex);
    --m_openCount;
    if (id == 0) {
        m_archiveFileInUse = false;
    } else if (keep) {
        m_freeHandles.push_back({handle, id});
    } else {
        --m_cloneCount;
    }
}

int32_t CZipReader::trimPool() {
    std::lock_guard<std::mutex> hold(m_poolMutex);
    if (m_openCount < 2) {
        return 0;
    }
    const auto released = static_cast<int32_t>(m_freeHandles.size());
    m_freeHandles.clear();
    m_cloneCount -= released;
    return released;
}

int32_t CZipReader::getOpenCount() const {
    std::lock_guard<std::mutex> hold(m_poolMutex);
    return m_openCount;
}

int32_t CZipReader::getPoolCloneCount() const {
    std::lock_guard<std::mutex> hold(m_poolMutex);
    return m_cloneCount;
}

} // namespace vantor::io
