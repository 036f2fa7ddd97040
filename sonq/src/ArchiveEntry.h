#pragma once

#include <cstdint>
#include <string>

namespace sonq {

// The 30-byte local entry header of an archive member (the layout of a ZIP local file header).
struct ArchiveEntryHeader {
    static constexpr int kSize = 30;
    static constexpr uint32_t kZipSignature = 0x04034B50; // "PK\3\4"
    static constexpr uint32_t kOwnSignature = 0x05044C51; // "QL\4\5"
    static constexpr uint16_t kSizesAfterData = 1u << 3;  // a 12-byte CRC and size block follows the name

    uint32_t signature = 0;
    uint16_t version = 0;
    uint16_t flags = 0;
    uint16_t method = 0; // 0 stored: the only one that can be read
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
};

// One member of an archive.
struct ArchiveEntry {
    std::string fullName;  // as stored, lower-cased when the archive ignores case
    std::string keyName;   // what the archive finds it by: the full name, or the part after its last slash
    std::string directory; // the full name up to and including its last slash
    int32_t dataOffset = 0;
    ArchiveEntryHeader header;
};

} // namespace sonq
