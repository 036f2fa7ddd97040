#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// One member of a sound archive to write: a local entry header ("PK\3\4" or "QL\4\5"), its name, an
// optional extra field and size block, and the data as given (never compressed).
struct SoundArchiveMember {
    std::string name;
    std::string data;
    uint16_t method = 0;         // written as it is; the data stays the bytes given
    bool ownSignature = false;   // "QL\4\5" in place of "PK\3\4"
    bool sizesAfterName = false; // flag bit 3: zero sizes in the header, the 12-byte block after the extra field
    std::string extraField{};
    std::optional<uint32_t> indexOffset{}; // written in the index in place of the true data offset
};

// Writes the engine's sound archives in memory: the members' local entries in the order added, then,
// when asked, the index ("ZET_" and its length at the very end). All numbers little-endian.
class SoundArchiveWriter {
public:
    SoundArchiveWriter& add(SoundArchiveMember member);
    SoundArchiveWriter& add(const std::string& name, const std::string& data);
    // Written in place of the true entry count and of the trailer's length.
    SoundArchiveWriter& setIndexCount(uint32_t count);
    SoundArchiveWriter& setTrailerLength(uint32_t length);

    std::string write(bool withIndex) const;

private:
    std::vector<SoundArchiveMember> m_members;
    std::optional<uint32_t> m_indexCount;
    std::optional<uint32_t> m_trailerLength;
};

} // namespace tools
