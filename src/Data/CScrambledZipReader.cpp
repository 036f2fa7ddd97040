#include "Data/CScrambledZipReader.h"

#include "vantor/ILogSink.h"
#include "vantor/core/heapsort.h"
#include "vantor/io/ArchiveNames.h"
#include "vantor/io/CBkfReadFile.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/memory/VantorAlloc.h"
#include "vantor/os/Printer.h"

#include <zlib.h>

#include <cstring>

using vantor::Ptr;
using vantor::io::IReadFile;
using vantor::io::readLittleEndian16;
using vantor::io::readLittleEndian32;

namespace {

// Raw deflate cannot shrink data by more than about 1032 to 1: a member that claims more is damaged,
// and the bound keeps it from asking for gigabytes before a byte is inflated.
constexpr uint64_t kDeflateMaximumRatio = 1032;

bool ReadExactly(IReadFile& file, void* buffer, int32_t count) {
    return count == 0 || file.read(buffer, count) == count;
}

void LogMember(const char* text, const vantor::core::stringc& name) {
    vantor::os::Printer::logHint(text, name.c_str(), vantor::ELL_ERROR);
}

} // namespace

bool IsScrambledZipFile(const char* fileName) {
    if (fileName == nullptr) {
        return false;
    }
    Ptr<IReadFile> file = vantor::io::createReadFile(fileName);
    if (file == nullptr) {
        return false;
    }
    const int32_t position = file->getPos();
    char start[4] = {};
    const int32_t got = file->read(start, 4);
    file->seek(position, false);
    return (got >= 2 && start[0] == 'S' && start[1] == 'B') || (got == 4 && std::memcmp(start, "SEND", 4) == 0);
}

CScrambledZipReader::CScrambledZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths, bool thirdFlag)
    : m_file(file),
      m_flags((ignoreCase ? kIgnoreCase : 0) | (ignorePaths ? kIgnorePaths : 0) | (thirdFlag ? kThirdFlag : 0)) {
    if (m_file == nullptr) {
        return;
    }
    const std::string_view fullName = m_file->getFileName();
    const std::size_t separator = fullName.find_last_of("/\\");
    m_archiveName =
        vantor::core::stringc(separator == std::string_view::npos ? fullName : fullName.substr(separator + 1));
    // Without a name there is no key to restore the headers with.
    if (m_archiveName.empty()) {
        vantor::os::Printer::logHint("Scrambled archive has no name to restore it with", fullName.data(),
                                     vantor::ELL_ERROR);
        return;
    }
    while (ReadMember()) {
    }
    if (m_entries.size() > 1) {
        vantor::core::heapsort(m_entries);
    }
}

CScrambledZipReader::~CScrambledZipReader() = default;

bool CScrambledZipReader::ReadMember() {
    uint8_t prefix[4];
    if (!ReadExactly(*m_file, prefix, 2) || prefix[0] != 'S' || prefix[1] != 'B') {
        return false;
    }
    uint8_t block[kMaxHeaderLength];
    if (!ReadExactly(*m_file, prefix + 2, 2)) {
        LogMember("Scrambled archive member is cut short", m_archiveName);
        return false;
    }
    const int32_t headerLength = readLittleEndian16(prefix + 2);
    if (headerLength < kFixedHeaderLength || headerLength > kMaxHeaderLength ||
        !ReadExactly(*m_file, block, headerLength)) {
        LogMember("Scrambled archive member has a damaged header", m_archiveName);
        return false;
    }
    const std::size_t keyLength = m_archiveName.size();
    for (int32_t i = 0; i < headerLength; ++i) {
        block[i] = static_cast<uint8_t>(block[i] ^
                                        static_cast<uint8_t>(m_archiveName[static_cast<std::size_t>(i) % keyLength]));
    }

    const uint16_t flags = readLittleEndian16(block + 2);
    const uint16_t method = readLittleEndian16(block + 4);
    uint32_t compressedSize = readLittleEndian32(block + 14);
    uint32_t uncompressedSize = readLittleEndian32(block + 18);
    const auto nameLength = static_cast<int16_t>(readLittleEndian16(block + 22));
    const uint16_t extraLength = readLittleEndian16(block + 24);
    // The name, the extra field and a descriptor must all lie within the header block.
    const int32_t descriptorAt = kFixedHeaderLength + nameLength + extraLength;
    const bool hasDescriptor = (flags & kFlagDescriptor) != 0;
    if (nameLength < 0 || nameLength > kMaxNameLength ||
        descriptorAt + (hasDescriptor ? kDescriptorLength : 0) > headerLength) {
        LogMember("Scrambled archive member has a damaged header", m_archiveName);
        return false;
    }
    if (hasDescriptor) {
        compressedSize = readLittleEndian32(block + descriptorAt + 4);
        uncompressedSize = readLittleEndian32(block + descriptorAt + 8);
    }

    // The data must lie within the file, and the sizes must leave bit 31 free for the deflate mark.
    const int32_t dataOffset = m_file->getPos();
    if (compressedSize >= kDeflated || uncompressedSize >= kDeflated ||
        int64_t{dataOffset} + compressedSize > m_file->getSize()) {
        LogMember("Scrambled archive member lies outside the archive", m_archiveName);
        return false;
    }

    SCustomScrambledZipEntry entry;
    const std::string_view stored(reinterpret_cast<const char*>(block + kFixedHeaderLength),
                                  static_cast<std::size_t>(nameLength));
    // A name is a C text: it ends at its first zero byte.
    const vantor::core::stringc name(stored.substr(0, stored.find('\0')));
    vantor::core::stringc folded;
    entry.name = vantor::core::stringc(vantor::io::archiveLookupName(name.c_str(), (m_flags & kIgnoreCase) != 0,
                                                                     (m_flags & kIgnorePaths) != 0, folded));
    entry.dataOffset = static_cast<uint32_t>(dataOffset);
    entry.uncompressedSize = uncompressedSize;
    entry.compressedSize = compressedSize | (method == kMethodDeflated ? kDeflated : 0);
    m_entries.push_back(std::move(entry));
    return m_file->seek(dataOffset + static_cast<int32_t>(compressedSize), false);
}

int32_t CScrambledZipReader::FindEntry(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    vantor::core::stringc storage;
    const std::string_view key =
        vantor::io::archiveLookupName(name, (m_flags & kIgnoreCase) != 0, (m_flags & kIgnorePaths) != 0, storage);
    return vantor::core::binary_search(m_entries, key);
}

Ptr<IReadFile> CScrambledZipReader::OpenFile(const char* name) {
    return OpenEntry(FindEntry(name));
}

Ptr<IReadFile> CScrambledZipReader::OpenEntry(int32_t index) {
    if (index < 0 || index >= GetEntryCount()) {
        return nullptr;
    }
    const SCustomScrambledZipEntry& entry = m_entries[static_cast<std::size_t>(index)];
    return (entry.compressedSize & kDeflated) != 0 ? Inflate(entry) : ReadStored(entry);
}

Ptr<IReadFile> CScrambledZipReader::Inflate(const SCustomScrambledZipEntry& entry) {
    const uint32_t compressedSize = entry.compressedSize & ~kDeflated;
    const uint32_t uncompressedSize = entry.uncompressedSize;
    if (uncompressedSize > compressedSize * kDeflateMaximumRatio + kDeflateMaximumRatio) {
        LogMember("Error decompressing", entry.name);
        return nullptr;
    }
    void* uncompressed = vantor::memory::tryVantorAlloc(uncompressedSize != 0 ? uncompressedSize : 1);
    void* compressed = vantor::memory::tryVantorAlloc(compressedSize != 0 ? compressedSize : 1);
    if (uncompressed == nullptr || compressed == nullptr) {
        LogMember("Not enough memory for decompressing", entry.name);
        VantorFree(uncompressed);
        VantorFree(compressed);
        return nullptr;
    }
    bool read = false;
    {
        std::lock_guard<std::mutex> hold(m_fileMutex);
        read = m_file->seek(static_cast<int32_t>(entry.dataOffset), false) &&
               ReadExactly(*m_file, compressed, static_cast<int32_t>(compressedSize));
    }

    z_stream stream{};
    stream.next_in = static_cast<Bytef*>(compressed);
    stream.avail_in = compressedSize;
    stream.next_out = static_cast<Bytef*>(uncompressed);
    stream.avail_out = uncompressedSize;
    if (!read || inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        LogMember("Error decompressing", entry.name);
        VantorFree(uncompressed);
        VantorFree(compressed);
        return nullptr;
    }
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    VantorFree(compressed);
    // Only a stream that ends cleanly with exactly the stated size is the member.
    if (result != Z_STREAM_END || produced != uncompressedSize) {
        LogMember("Error decompressing", entry.name);
        VantorFree(uncompressed);
        return nullptr;
    }
    return vantor::io::createMemoryReadFile(uncompressed, static_cast<int32_t>(uncompressedSize), entry.name.c_str(),
                                            true);
}

Ptr<IReadFile> CScrambledZipReader::ReadStored(const SCustomScrambledZipEntry& entry) {
    const uint32_t size = entry.uncompressedSize;
    // The stated size is read from the data offset on; it must lie within the file.
    if (int64_t{entry.dataOffset} + size > m_file->getSize()) {
        LogMember("Scrambled archive member lies outside the archive", entry.name);
        return nullptr;
    }
    void* bytes = vantor::memory::tryVantorAlloc(size != 0 ? size : 1);
    if (bytes == nullptr) {
        LogMember("Not enough memory for decompressing", entry.name);
        return nullptr;
    }
    bool read = false;
    {
        std::lock_guard<std::mutex> hold(m_fileMutex);
        read = m_file->seek(static_cast<int32_t>(entry.dataOffset), false) &&
               ReadExactly(*m_file, bytes, static_cast<int32_t>(size));
    }
    if (!read) {
        LogMember("Scrambled archive member cannot be read", entry.name);
        VantorFree(bytes);
        return nullptr;
    }
    return vantor::io::createMemoryReadFile(bytes, static_cast<int32_t>(size), entry.name.c_str(), true);
}
