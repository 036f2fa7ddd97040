#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// One member of a ZIP archive to write. The fields after the content let tests write damaged or
// unusual members.
struct ZipMember {
    ZipMember(std::string memberName, std::string memberContent, uint16_t compressionMethod = 8)
        : name(std::move(memberName)), content(std::move(memberContent)), method(compressionMethod) {}

    std::string name;
    std::string content;
    uint16_t method = 8; // 0 stored, 8 deflated; any other code is written over the content's bytes as they are
    // Flag bit 3: the local header holds zeros for the CRC and sizes, which follow the data in a
    // descriptor (with or without its signature) and stand in the central directory.
    bool dataDescriptor = false;
    bool descriptorSignature = true;
    // The large-file (zip64) form, as writers forcing it write it: the local header's sizes are
    // 0xFFFFFFFF and stand as 8-byte values in a large-file extra field (zeros there with a data
    // descriptor, whose sizes are then 8 bytes: 24 bytes with its signature); the central directory's
    // uncompressed size, compressed size and local header offset are 0xFFFFFFFF and stand in its own
    // large-file extra field.
    bool largeFile = false;
    std::string extraField;
    // Written in place of the true values when set (cut to 32 bits where the form has no room).
    std::optional<uint32_t> crc;
    std::optional<uint64_t> compressedSize;
    std::optional<uint64_t> uncompressedSize;
    // Written as the member's data in place of the stored or deflated content when set.
    std::optional<std::string> data;
};

// Writes ZIP archives in memory: local headers and data in the order added, then the central
// directory and its end record.
class ZipArchiveWriter {
public:
    ZipArchiveWriter& add(ZipMember member);
    ZipArchiveWriter& addStored(const std::string& name, const std::string& content);
    ZipArchiveWriter& addDeflated(const std::string& name, const std::string& content);
    // The large-file end record and its locator before the end record, whose count, directory size
    // and directory offset are then saturated (0xFFFF, 0xFFFFFFFF).
    ZipArchiveWriter& largeFileEnd(bool on = true);

    // Without the central directory the archive ends after the last member.
    std::string write(bool withCentralDirectory = true) const;

private:
    std::vector<ZipMember> m_members;
    bool m_largeFileEnd = false;
};

// Raw deflate data (no zlib header) of the bytes.
std::string DeflateRaw(const std::string& bytes, int level = 6);
// zlib's CRC-32 of the bytes.
uint32_t Crc32(const std::string& bytes);

} // namespace tools
