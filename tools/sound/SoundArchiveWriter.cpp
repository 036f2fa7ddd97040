/*
 * Collects members and lays them out as one byte string, building the index alongside the entries
 * so that it can record where each member's data landed. The setters and a member's own options
 * replace single declared values, while the data written stays as given. write changes no state,
 * so one writer can produce the archive both with and without its index.
 */
#include "tools/sound/SoundArchiveWriter.h"

#include <zlib.h>

namespace tools {
namespace {

void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first, which together with Put16 makes the number little-endian.
void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

uint32_t DataCrc(const std::string& data) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

} // namespace

SoundArchiveWriter& SoundArchiveWriter::add(SoundArchiveMember member) {
    m_members.push_back(std::move(member));
    return *this;
}

SoundArchiveWriter& SoundArchiveWriter::add(const std::string& name, const std::string& data) {
    SoundArchiveMember member;
    member.name = name;
    member.data = data;
    return add(std::move(member));
}

SoundArchiveWriter& SoundArchiveWriter::setIndexCount(uint32_t count) {
    m_indexCount = count;
    return *this;
}

SoundArchiveWriter& SoundArchiveWriter::setTrailerLength(uint32_t length) {
    m_trailerLength = length;
    return *this;
}

// Offsets are counted from the start of the string, which holds nothing before the first entry.
std::string SoundArchiveWriter::write(bool withIndex) const {
    std::string out;
    std::string index;
    Put32(index, m_indexCount.value_or(static_cast<uint32_t>(m_members.size())));
    for (const SoundArchiveMember& member : m_members) {
        const auto size = static_cast<uint32_t>(member.data.size());
        const uint16_t flags = member.sizesAfterName ? 1u << 3 : 0;
        Put32(out, member.ownSignature ? 0x05044C51u : 0x04034B50u);
        Put16(out, 20);
        Put16(out, flags);
        Put16(out, member.method);
        Put16(out, 0);
        Put16(out, 0x21);
        // With sizesAfterName the checksum and both sizes are zero here and follow in the block
        // after the extra field. The two sizes are equal because the data is stored as given,
        // whatever the method says.
        Put32(out, member.sizesAfterName ? 0 : DataCrc(member.data));
        Put32(out, member.sizesAfterName ? 0 : size);
        Put32(out, member.sizesAfterName ? 0 : size);
        Put16(out, static_cast<uint32_t>(member.name.size()));
        Put16(out, static_cast<uint32_t>(member.extraField.size()));
        out += member.name;
        out += member.extraField;
        if (member.sizesAfterName) {
            Put32(out, DataCrc(member.data));
            Put32(out, size);
            Put32(out, size);
        }
        // Must be taken after the name, extra field and size block and before the data. A first
        // member named "a.wav" without an extra field has its data at 30 + 5 = 35, or at 47 with
        // the 12-byte block.
        const auto dataOffset = static_cast<uint32_t>(out.size());
        out += member.data;

        Put32(index, static_cast<uint32_t>(member.name.size()));
        index += member.name;
        Put32(index, member.indexOffset.value_or(dataOffset));
        Put16(index, flags);
        Put16(index, member.method);
        // The index holds the true size even where the local header says zero.
        Put32(index, size);
        Put32(index, size);
        Put16(index, static_cast<uint32_t>(member.extraField.size()));
    }
    if (withIndex) {
        out += index;
        out += "ZET_";
        // The 8 bytes added are "ZET_" and this length itself, so the length counted back from the
        // end of the archive leads to the index's first byte. One member "a.wav" without an extra
        // field makes an index of 31 bytes and a length of 39.
        Put32(out, m_trailerLength.value_or(static_cast<uint32_t>(index.size() + 8)));
    }
    return out;
}

} // namespace tools
