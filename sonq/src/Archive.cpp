/*
 * Builds a name-to-member map for a sound archive and answers lookups from it. The constructor
 * tries the index at the file's end first; without a trailer it opens the file again and walks the
 * local entries. Both paths pass entries through NormaliseName, DataInsideFile and Store, so
 * Lookup works the same way whichever path filled the map. Lookup reduces the asked name by the
 * same settings as the stored ones and reads nothing from the file.
 */
#include "sonq/src/Archive.h"

#include "sonq/src/ArchiveIndexFile.h"
#include "sonq/src/FileSystem.h"
#include "sonq/src/LittleEndian.h"
#include "sonq/src/SonqLog.h"

#include <cstring>

namespace sonq {
namespace {

// Fields are read at their packed offsets rather than by copying into the struct, whose alignment
// would usually move crc32 from byte 14 to 16.
ArchiveEntryHeader DecodeHeader(const uint8_t (&bytes)[ArchiveEntryHeader::kSize]) {
    ArchiveEntryHeader header;
    header.signature = ReadU32(bytes);
    header.version = ReadU16(bytes + 4);
    header.flags = ReadU16(bytes + 6);
    header.method = ReadU16(bytes + 8);
    header.time = ReadU16(bytes + 10);
    header.date = ReadU16(bytes + 12);
    header.crc32 = ReadU32(bytes + 14);
    header.compressedSize = ReadU32(bytes + 18);
    header.uncompressedSize = ReadU32(bytes + 22);
    header.nameLength = ReadU16(bytes + 26);
    header.extraLength = ReadU16(bytes + 28);
    return header;
}

void FoldCase(std::string& name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

// The member's data, as the readers will be told of it, lies inside the archive file.
bool DataInsideFile(const ArchiveEntry& entry, int64_t fileSize) {
    // The sums are 64-bit so that 32-bit sizes cannot wrap. For a stored member the uncompressed
    // size is checked too, because Lookup reports that one: offset 100 with sizes 50 and 500 in a
    // 200-byte file passes the first test (150) and fails the second (600).
    const int64_t end = int64_t{entry.dataOffset} + entry.header.compressedSize;
    const bool storedFits =
        entry.header.method != 0 || int64_t{entry.dataOffset} + entry.header.uncompressedSize <= fileSize;
    return entry.dataOffset >= 0 && end <= fileSize && storedFits;
}

} // namespace

Archive::Archive(const char* path, bool ignoreCase, bool ignorePaths)
    : m_fileSystem(GetFileSystem()), m_ignoreCase(ignoreCase ? 1 : 0), m_ignorePaths(ignorePaths ? 1 : 0) {
    ArchiveIndexFile index;
    index.Open(path, ArchiveIndexFile::kModeRead);
    // A missing trailer is a normal case. The file opened here stays open until the destructor,
    // and the archive counts as valid even if the scan finds no entry.
    if (index.GetState() == ArchiveIndexFile::kStateNoTrailer) {
        index.Close();
        m_file = m_fileSystem != nullptr ? m_fileSystem->OpenFileUnlocked(path, kOpenRead) : nullptr;
        if (m_file != nullptr) {
            m_valid = 1;
            m_name = m_file->GetName();
            ScanLocalEntries();
        }
    } else if (index.GetState() == ArchiveIndexFile::kStateIndexed) {
        m_indexed = 1;
        if (ReadIndex(index)) {
            // The name is copied before index.Close(), after which GetName gives an empty string.
            m_name = index.GetName();
            m_valid = 1;
        } else {
            m_entries.clear();
        }
    }
    index.Close();
}

Archive::~Archive() {
    if (m_file != nullptr) {
        m_fileSystem->CloseFileUnlocked(m_file);
    }
}

void Archive::ScanLocalEntries() {
    const int64_t fileSize = m_file->Seek(0, 2) == 0 ? m_file->Tell() : -1;
    if (fileSize < 0 || m_file->Seek(0, 0) != 0) {
        return;
    }
    while (ReadLocalEntry(fileSize)) {
    }
}

bool Archive::ReadLocalEntry(int64_t fileSize) {
    uint8_t bytes[ArchiveEntryHeader::kSize] = {};
    if (m_file->Read(bytes, sizeof bytes, 1) != 1) {
        return false;
    }
    ArchiveEntry entry;
    entry.header = DecodeHeader(bytes);
    ArchiveEntryHeader& header = entry.header;
    // In a ZIP file the central directory that follows the last member has another signature, so
    // the scan ends here.
    if (header.signature != ArchiveEntryHeader::kZipSignature &&
        header.signature != ArchiveEntryHeader::kOwnSignature) {
        return false;
    }
    if (header.nameLength >= kMaxNameLength) {
        return false;
    }
    char name[kMaxNameLength];
    if (header.nameLength > 0 && m_file->Read(name, header.nameLength, 1) != 1) {
        return false;
    }
    entry.fullName.assign(name, header.nameLength);
    NormaliseName(entry);
    if (header.extraLength != 0 && m_file->Seek(header.extraLength, 1) != 0) {
        return false;
    }
    if ((header.flags & ArchiveEntryHeader::kSizesAfterData) != 0) {
        uint8_t sizes[12];
        if (m_file->Read(sizes, sizeof sizes, 1) != 1) {
            return false;
        }
        header.crc32 = ReadU32(sizes);
        header.compressedSize = ReadU32(sizes + 4);
        header.uncompressedSize = ReadU32(sizes + 8);
    }
    // Name, extra bytes and any size block are behind the file position by now, so this is the
    // first data byte: 38 for a first entry with an 8-byte name and nothing else.
    entry.dataOffset = m_file->Tell();
    // Data beyond the file: the entry is dropped, and no next entry can follow it.
    if (!DataInsideFile(entry, fileSize) || m_file->Seek(static_cast<int>(header.compressedSize), 1) != 0) {
        return false;
    }
    Store(std::move(entry));
    return true;
}

bool Archive::ReadIndex(ArchiveIndexFile& index) {
    uint32_t count = 0;
    if (!index.ReadUInt32(&count)) {
        return false;
    }
    // An entry takes at least 22 bytes, so 220 bytes left allow a count of 10 at most; a larger
    // one refuses the archive.
    if (count > index.GetBytesLeft() / kMinIndexEntrySize) {
        Log(kLogError, "Archive index of %s claims %u entries, more than its %lld bytes hold", index.GetName(), count,
            static_cast<long long>(index.GetBytesLeft()));
        return false;
    }
    char name[kMaxNameLength];
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0;
        if (!index.ReadUInt32(&nameLength) || nameLength >= kMaxNameLength) {
            return true; // the entries read so far stay
        }
        ArchiveEntry entry;
        ArchiveEntryHeader& header = entry.header;
        uint32_t dataOffset = 0;
        if (!index.ReadBytes(name, static_cast<int>(nameLength)) || !index.ReadUInt32(&dataOffset) ||
            !index.ReadUInt16(&header.flags) || !index.ReadUInt16(&header.method) ||
            !index.ReadUInt32(&header.compressedSize) || !index.ReadUInt32(&header.uncompressedSize) ||
            !index.ReadUInt16(&header.extraLength)) {
            return true; // a short read ends the index
        }
        // The index holds no version, time, date or checksum, so those get all-ones values.
        header.signature = ArchiveEntryHeader::kOwnSignature;
        header.version = 0xFFFF;
        header.time = 0xFFFF;
        header.date = 0xFFFF;
        header.crc32 = 0xFFFFFFFF;
        header.nameLength = static_cast<uint16_t>(nameLength);
        entry.fullName.assign(name, strnlen(name, nameLength));
        entry.dataOffset = static_cast<int32_t>(dataOffset);
        NormaliseName(entry);
        // The unsigned offset is tested because the cast could have made it negative. A bad entry
        // is only skipped: the next one follows in the index, wherever this one's data was said to
        // lie.
        if (dataOffset <= INT32_MAX && DataInsideFile(entry, index.GetFileSize())) {
            Store(std::move(entry));
        }
    }
    return true;
}

// "Sfx/UI/Click.wav" with both options on gets the key "click.wav" and the directory "sfx/ui/";
// with paths kept the key is "sfx/ui/click.wav".
void Archive::NormaliseName(ArchiveEntry& entry) const {
    if (entry.header.nameLength == 0) {
        return;
    }
    if (m_ignoreCase != 0) {
        FoldCase(entry.fullName);
    }
    // A slash in the first position does not separate a directory.
    const size_t slash = entry.fullName.size() > 1 ? entry.fullName.rfind('/') : std::string::npos;
    const bool found = slash != std::string::npos && slash > 0;
    entry.keyName = found ? entry.fullName.substr(slash + 1) : entry.fullName;
    entry.directory = found ? entry.fullName.substr(0, slash + 1) : std::string();
    if (m_ignorePaths == 0) {
        entry.keyName = entry.fullName;
    }
}

void Archive::Store(ArchiveEntry&& entry) {
    // The key is copied first because the entry is moved into the map. A repeated key replaces the
    // earlier member: with paths ignored, "a/x.wav" then "b/x.wav" leaves the second.
    std::string key = entry.keyName;
    m_entries.insert_or_assign(std::move(key), std::move(entry));
}

bool Archive::Lookup(const char* name, int* dataOffset, int* size) {
    if (name == nullptr) {
        return false;
    }
    std::string key(name);
    if (m_ignorePaths != 0) {
        const size_t separator = key.find_last_of("/\\");
        if (separator != std::string::npos) {
            key.erase(0, separator + 1);
        }
    }
    if (m_ignoreCase != 0) {
        FoldCase(key);
    }
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        return false;
    }
    const ArchiveEntry& entry = found->second;
    // Compressed members stay in the map, so GetEntries shows them, but they are refused here
    // before the outputs are written.
    if (entry.header.method != 0) {
        Log(kLogInfo, "Archive file %s has unsupported compression method.", entry.keyName.c_str());
        return false;
    }
    *dataOffset = entry.dataOffset;
    *size = static_cast<int>(entry.header.uncompressedSize);
    return true;
}

} // namespace sonq
