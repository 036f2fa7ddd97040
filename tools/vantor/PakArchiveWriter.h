#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Writes pak archives in memory: the 12-byte header, the entries' data in the order added, then the
// directory of 64-byte records (a zero-padded 56-byte name, the data's offset and size, little-endian).
class PakArchiveWriter {
public:
    struct Entry {
        std::string name; // at most 56 bytes are written
        std::string content;
        // Written in place of the true values when set.
        std::optional<uint32_t> offset;
        std::optional<uint32_t> length;
    };

    PakArchiveWriter& add(const std::string& name, const std::string& content);
    PakArchiveWriter& add(Entry entry);
    // The four tag bytes; "PACK" unless changed.
    PakArchiveWriter& setTag(const std::string& tag);
    // Written in place of the directory's true length or offset when set.
    PakArchiveWriter& setDirectoryLength(uint32_t length);
    PakArchiveWriter& setDirectoryOffset(uint32_t offset);

    std::string write() const;

private:
    std::vector<Entry> m_entries;
    std::string m_tag = "PACK";
    std::optional<uint32_t> m_directoryLength;
    std::optional<uint32_t> m_directoryOffset;
};

} // namespace tools
