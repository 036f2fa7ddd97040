/*
 * Collects members through chained add calls and turns them into archive bytes in write(). For
 * each member the payload is settled first, because the header needs its size; the header block is
 * then built in plain form, combined with the archive name, and appended with its length ahead of
 * the payload.
 */
#include "tools/data/ScrambledZipWriter.h"

#include "tools/vantor/ZipArchiveWriter.h"

#include <utility>

namespace tools {

namespace {

void Put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

} // namespace

ScrambledZipWriter& ScrambledZipWriter::add(const std::string& name, const std::string& content, bool deflated) {
    Member member;
    member.name = name;
    member.content = content;
    member.deflated = deflated;
    return add(std::move(member));
}

ScrambledZipWriter& ScrambledZipWriter::add(Member member) {
    m_members.push_back(std::move(member));
    return *this;
}

std::string ScrambledZipWriter::write(const std::string& archiveName) const {
    std::string out;
    for (const Member& member : m_members) {
        const std::string data = member.data.value_or(member.deflated ? DeflateRaw(member.content) : member.content);
        // Taken over the uncompressed content, as ZIP requires, even when the data is overridden.
        const uint32_t crc = Crc32(member.content);
        // Defaults to the size of the bytes really written, so replaced data still gets a matching
        // size.
        const uint32_t compressedSize = member.compressedSize.value_or(static_cast<uint32_t>(data.size()));
        const uint32_t uncompressedSize =
            member.uncompressedSize.value_or(static_cast<uint32_t>(member.content.size()));

        std::string block;
        // ZIP's version needed to extract, 2.0; below, flag 8 is bit 3 and method 8 is deflate.
        Put16(block, 20);
        Put16(block, member.descriptor ? 8 : 0);
        Put16(block, member.deflated ? 8 : 0);
        Put16(block, 0); // time
        Put16(block, 0); // date
        Put32(block, member.descriptor ? 0 : crc);
        Put32(block, member.descriptor ? 0 : compressedSize);
        Put32(block, member.descriptor ? 0 : uncompressedSize);
        Put16(block, member.nameLength.value_or(static_cast<uint16_t>(member.name.size())));
        Put16(block, static_cast<uint16_t>(member.extraField.size()));
        block += member.name;
        block += member.extraField;
        if (member.descriptor) {
            Put32(block, crc);
            Put32(block, compressedSize);
            Put32(block, uncompressedSize);
        }
        // The key restarts at the name's first character for every member, so each block decodes
        // on its own. An empty archive name leaves the block plain.
        for (std::size_t i = 0; i < block.size() && !archiveName.empty(); ++i) {
            block[i] = static_cast<char>(block[i] ^ archiveName[i % archiveName.size()]);
        }

        out += "SB";
        // Stays outside the XOR, since a reader needs the length before it can decode the block.
        // For the name "a.txt" it is 26 + 5 = 31, or 43 with a descriptor.
        Put16(out, member.headerLength.value_or(static_cast<uint16_t>(block.size())));
        out += block;
        out += data;
    }
    return out;
}

} // namespace tools
