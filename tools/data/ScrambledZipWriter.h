#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Writes the game's scrambled ZIP archives in memory: per member 'S' 'B', the 16-bit little-endian
// length of the header block, the header block (a ZIP local file header without its signature)
// combined with the archive's file name, then the data, stored or raw deflate. An archive reads back
// only under the name it was written for. The overrides let tests write damaged members.
class ScrambledZipWriter {
public:
    struct Member {
        std::string name;
        std::string content;
        bool deflated = true;
        // Flag bit 3: the header's CRC and sizes are zero and a descriptor after the extra field
        // holds them.
        bool descriptor = false;
        std::string extraField;
        // Written in place of the true values when set.
        std::optional<uint16_t> headerLength;
        std::optional<uint16_t> nameLength;
        std::optional<uint32_t> compressedSize;
        std::optional<uint32_t> uncompressedSize;
        // Written as the member's data in place of the stored or deflated content when set.
        std::optional<std::string> data;
    };

    ScrambledZipWriter& add(const std::string& name, const std::string& content, bool deflated = true);
    ScrambledZipWriter& add(Member member);

    // The archive as it must be named (its file name without folder) to be read.
    std::string write(const std::string& archiveName) const;

private:
    std::vector<Member> m_members;
};

} // namespace tools
