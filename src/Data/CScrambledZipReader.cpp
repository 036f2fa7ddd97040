/*
 * Reads an archive of members whose headers are XORed with the archive's own file name. The
 * constructor walks the members from the file's current position, and ReadMember decodes and
 * checks one header at a time and records where its data lies. The names are then sorted and the
 * entries put in the same order, so an index found by name also selects the entry. Opening a
 * member reads its data through the shared archive file and returns it as a file held in memory.
 */
#include "Data/CScrambledZipReader.h"

#include "vantor/ILogSink.h"
#include "vantor/io/ArchiveMemberData.h"
#include "vantor/io/CBkfReadFile.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/os/Printer.h"

#include <cstring>

using vantor::Ptr;
using vantor::io::IReadFile;
using vantor::io::readLittleEndian16;
using vantor::io::readLittleEndian32;

namespace {

bool ReadExactly(IReadFile& file, void* buffer, int32_t count) {
    // A count of zero succeeds without calling the file, so an empty read is not taken for a
    // failure.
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
    // Puts the position back where it was before the signature was read.
    file->seek(position, false);
    // Two bytes suffice for a member signature. "SEND" is accepted as well, although the member
    // walk stops at it at once and yields an empty archive.
    return (got >= 2 && start[0] == 'S' && start[1] == 'B') || (got == 4 && std::memcmp(start, "SEND", 4) == 0);
}

CScrambledZipReader::CScrambledZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths, bool thirdFlag)
    : m_file(file),
      m_flags((ignoreCase ? kIgnoreCase : 0) | (ignorePaths ? kIgnorePaths : 0) | (thirdFlag ? kThirdFlag : 0)),
      m_names(ignoreCase, ignorePaths) {
    if (m_file == nullptr) {
        return;
    }
    const std::string_view fullName = m_file->getFileName();
    const std::size_t separator = fullName.find_last_of("/\\");
    // The key is the name without its folder, letter case included: "data/levels.zip" gives
    // "levels.zip". Renaming the file on disk therefore makes its headers unreadable.
    m_archiveName =
        vantor::core::stringc(separator == std::string_view::npos ? fullName : fullName.substr(separator + 1));
    // Without a name there is no key to restore the headers with.
    if (m_archiveName.empty()) {
        vantor::os::Printer::logHint("Scrambled archive has no name to restore it with", fullName.data(),
                                     vantor::ELL_ERROR);
        return;
    }
    // Stops at the first call that returns false; members recorded before that stay usable, even
    // when the stop was caused by damage.
    while (ReadMember()) {
    }
    for (const SCustomScrambledZipEntry& entry : m_entries) {
        m_names.add(entry.name);
    }
    // Without this reordering, the index FindEntry returns would select another member's entry.
    m_entries = vantor::io::CArchiveNameTable::inTableOrder(std::move(m_entries), m_names.sort());
}

CScrambledZipReader::~CScrambledZipReader() = default;

bool CScrambledZipReader::ReadMember() {
    const auto damaged = [this](const char* text) {
        LogMember(text, m_archiveName);
        // Failing on the first member counts as a damaged header, failing after at least one good
        // member as a damaged directory.
        m_damage = m_entries.empty() ? EPackDamage::DamagedHeader : EPackDamage::DamagedDirectory;
        return false;
    };
    uint8_t prefix[4];
    // Any other signature, or the end of the file, ends the walk without marking damage.
    if (!ReadExactly(*m_file, prefix, 2) || prefix[0] != 'S' || prefix[1] != 'B') {
        return false;
    }
    uint8_t block[kMaxHeaderLength];
    if (!ReadExactly(*m_file, prefix + 2, 2)) {
        return damaged("Scrambled archive member is cut short");
    }
    const int32_t headerLength = readLittleEndian16(prefix + 2);
    // The length is checked before the read because block holds only kMaxHeaderLength bytes.
    if (headerLength < kFixedHeaderLength || headerLength > kMaxHeaderLength ||
        !ReadExactly(*m_file, block, headerLength)) {
        return damaged("Scrambled archive member has a damaged header");
    }
    const std::size_t keyLength = m_archiveName.size();
    for (int32_t i = 0; i < headerLength; ++i) {
        // The name repeats over the block: with a name of 10 characters, byte 12 is restored with
        // character 2. The signature and the length word before the block are stored plain.
        block[i] = static_cast<uint8_t>(block[i] ^
                                        static_cast<uint8_t>(m_archiveName[static_cast<std::size_t>(i) % keyLength]));
    }

    const uint16_t flags = readLittleEndian16(block + 2);
    const uint16_t method = readLittleEndian16(block + 4);
    uint32_t compressedSize = readLittleEndian32(block + 14);
    uint32_t uncompressedSize = readLittleEndian32(block + 18);
    // Read as signed, so a stored 0xFFFF becomes -1 and is refused below.
    const auto nameLength = static_cast<int16_t>(readLittleEndian16(block + 22));
    const uint16_t extraLength = readLittleEndian16(block + 24);
    // The name, the extra field and a descriptor must all lie within the header block.
    const int32_t descriptorAt = kFixedHeaderLength + nameLength + extraLength;
    const bool hasDescriptor = (flags & kFlagDescriptor) != 0;
    if (nameLength < 0 || nameLength > kMaxNameLength ||
        descriptorAt + (hasDescriptor ? kDescriptorLength : 0) > headerLength) {
        return damaged("Scrambled archive member has a damaged header");
    }
    // The descriptor's sizes replace those of the fixed header; its first four bytes are skipped.
    if (hasDescriptor) {
        compressedSize = readLittleEndian32(block + descriptorAt + 4);
        uncompressedSize = readLittleEndian32(block + descriptorAt + 8);
    }

    // The data must lie within the file, and the sizes must leave bit 31 free for the deflate mark.
    const int32_t dataOffset = m_file->getPos();
    // The sum is made in 64 bits, since an offset of 100 plus a size of 0x7FFFFFFF would overflow
    // 32.
    if (compressedSize >= kDeflated || uncompressedSize >= kDeflated ||
        int64_t{dataOffset} + compressedSize > m_file->getSize()) {
        return damaged("Scrambled archive member lies outside the archive");
    }
    // A stored member's data is the member: sizes that differ mean a damaged header (and a claimed size
    // beyond the data would be allocated for nothing).
    if (method != kMethodDeflated && compressedSize != uncompressedSize) {
        return damaged("Scrambled archive member's stored sizes do not agree");
    }

    SCustomScrambledZipEntry entry;
    const std::string_view stored(reinterpret_cast<const char*>(block + kFixedHeaderLength),
                                  static_cast<std::size_t>(nameLength));
    // A name is a C text: it ends at its first zero byte.
    entry.name = vantor::io::CArchiveNameTable::lookupKey(stored.substr(0, stored.find('\0')),
                                                          (m_flags & kIgnoreCase) != 0, (m_flags & kIgnorePaths) != 0);
    entry.dataOffset = static_cast<uint32_t>(dataOffset);
    entry.uncompressedSize = uncompressedSize;
    // The method is kept in bit 31 of the size: 100 deflated bytes are recorded as 0x80000064.
    // OpenEntry must mask the bit off before using the size.
    entry.compressedSize = compressedSize | (method == kMethodDeflated ? kDeflated : 0);
    m_entries.push_back(std::move(entry));
    // Moves past the data to where the next member's signature is expected; a failed seek ends the
    // walk, but this member stays recorded.
    return m_file->seek(dataOffset + static_cast<int32_t>(compressedSize), false);
}

int32_t CScrambledZipReader::FindEntry(const char* name) const {
    return m_names.find(name);
}

Ptr<IReadFile> CScrambledZipReader::OpenFile(const char* name) {
    return OpenEntry(FindEntry(name));
}

Ptr<IReadFile> CScrambledZipReader::OpenEntry(int32_t index) {
    // An index outside the table gives null, so OpenFile can pass on FindEntry's result unchecked.
    if (index < 0 || index >= GetEntryCount()) {
        return nullptr;
    }
    const SCustomScrambledZipEntry& entry = m_entries[static_cast<std::size_t>(index)];
    const bool deflated = (entry.compressedSize & kDeflated) != 0;
    // A stored member can be read by its uncompressed size because ReadMember refused entries
    // whose two sizes differ.
    vantor::io::SMemberData data =
        deflated ? vantor::io::inflateMember(*m_file, entry.dataOffset, entry.compressedSize & ~kDeflated,
                                             entry.uncompressedSize, std::nullopt)
                 : vantor::io::readStoredMember(*m_file, entry.dataOffset, entry.uncompressedSize);
    switch (data.result) {
    case vantor::io::EMemberData::Read:
        return vantor::io::createMemberFile(std::move(data.bytes), entry.uncompressedSize, entry.name.c_str());
    case vantor::io::EMemberData::OutOfMemory:
        LogMember("Not enough memory for decompressing", entry.name);
        return nullptr;
    case vantor::io::EMemberData::Damaged:
        break;
    }
    LogMember(deflated ? "Error decompressing" : "Scrambled archive member cannot be read", entry.name);
    return nullptr;
}
