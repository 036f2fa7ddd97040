#include "tools/vantor/ZipArchiveWriter.h"

#include <zlib.h>

#include <utility>

namespace tools {

namespace {

void put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

constexpr uint16_t kDosTime = 0x6000; // 12:00:00
constexpr uint16_t kDosDate = 0x5821; // 2024-01-01

} // namespace

std::string DeflateRaw(const std::string& bytes, int level) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

uint32_t Crc32(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

ZipArchiveWriter& ZipArchiveWriter::add(ZipMember member) {
    m_members.push_back(std::move(member));
    return *this;
}

ZipArchiveWriter& ZipArchiveWriter::addStored(const std::string& name, const std::string& content) {
    return add(ZipMember(name, content, 0));
}

ZipArchiveWriter& ZipArchiveWriter::addDeflated(const std::string& name, const std::string& content) {
    return add(ZipMember(name, content, 8));
}

std::string ZipArchiveWriter::write(bool withCentralDirectory) const {
    std::string archive;
    std::string directory;
    for (const ZipMember& member : m_members) {
        const std::string data = member.data          ? *member.data
                                 : member.method == 8 ? DeflateRaw(member.content)
                                                      : member.content;
        const uint32_t crc = member.crc.value_or(Crc32(member.content));
        const uint32_t compressedSize = member.compressedSize.value_or(static_cast<uint32_t>(data.size()));
        const uint32_t uncompressedSize =
            member.uncompressedSize.value_or(static_cast<uint32_t>(member.content.size()));
        const uint16_t flags = member.dataDescriptor ? 8 : 0;
        const auto offset = static_cast<uint32_t>(archive.size());

        put32(archive, 0x04034b50);
        put16(archive, 20);
        put16(archive, flags);
        put16(archive, member.method);
        put16(archive, kDosTime);
        put16(archive, kDosDate);
        put32(archive, member.dataDescriptor ? 0 : crc);
        put32(archive, member.dataDescriptor ? 0 : compressedSize);
        put32(archive, member.dataDescriptor ? 0 : uncompressedSize);
        put16(archive, static_cast<uint32_t>(member.name.size()));
        put16(archive, static_cast<uint32_t>(member.extraField.size()));
        archive += member.name;
        archive += member.extraField;
        archive += data;
        if (member.dataDescriptor) {
            if (member.descriptorSignature) {
                put32(archive, 0x08074b50);
            }
            put32(archive, crc);
            put32(archive, compressedSize);
            put32(archive, uncompressedSize);
        }

        put32(directory, 0x02014b50);
        put16(directory, 20); // made by
        put16(directory, 20); // needed to extract
        put16(directory, flags);
        put16(directory, member.method);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, crc);
        put32(directory, compressedSize);
        put32(directory, uncompressedSize);
        put16(directory, static_cast<uint32_t>(member.name.size()));
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += member.name;
    }
    if (!withCentralDirectory) {
        return archive;
    }
    const auto directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, static_cast<uint32_t>(m_members.size()));
    put16(archive, static_cast<uint32_t>(m_members.size()));
    put32(archive, static_cast<uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0); // comment
    return archive;
}

} // namespace tools
