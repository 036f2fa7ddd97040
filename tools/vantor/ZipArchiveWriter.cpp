/*
 * Assembles a ZIP archive in a string, with true or overridden sizes and checksums. Adding a
 * member only queues it; write then goes through the queue once, appending each local header, its
 * data and any descriptor to the archive while it builds the matching directory record in a second
 * string. The directory goes in after the last member, and the end records follow because they
 * state its offset and size.
 */
#include "tools/vantor/ZipArchiveWriter.h"

#include "tools/vantor/LittleEndianBytes.h"

#include <zlib.h>

#include <utility>

namespace tools {

namespace {

// The hour sits from bit 11 up: 12 << 11.
constexpr uint16_t kDosTime = 0x6000; // 12:00:00
// Years count from 1980 and sit from bit 9 up, the month from bit 5: 44 << 9 | 1 << 5 | 1.
constexpr uint16_t kDosDate = 0x5821; // 2024-01-01
constexpr uint32_t kSaturated = 0xFFFFFFFF;
constexpr uint16_t kLargeFileExtraId = 0x0001;

// A large-file extra field holding the values.
std::string largeFileExtra(std::initializer_list<uint64_t> values) {
    std::string extra;
    put16(extra, kLargeFileExtraId);
    // The length leaves out the four bytes of id and length themselves: three values give 24.
    put16(extra, static_cast<uint32_t>(8 * values.size()));
    for (const uint64_t value : values) {
        put64(extra, value);
    }
    return extra;
}

} // namespace

std::string DeflateRaw(const std::string& bytes, int level) {
    z_stream stream{};
    // Negative window bits make zlib leave out its header and trailer, which ZIP members do not
    // carry.
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case so that one deflate call can finish the stream; the string is cut
    // to the bytes produced afterwards.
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

ZipArchiveWriter& ZipArchiveWriter::largeFileEnd(bool on) {
    m_largeFileEnd = on;
    return *this;
}

std::string ZipArchiveWriter::write(bool withCentralDirectory) const {
    std::string archive;
    std::string directory;
    for (const ZipMember& member : m_members) {
        // A replacement is used even when it is an empty string, since the test is whether it was
        // set. Otherwise only method 8 compresses the content.
        const std::string data = member.data          ? *member.data
                                 : member.method == 8 ? DeflateRaw(member.content)
                                                      : member.content;
        // The checksum covers the uncompressed content, even when other data is written in its
        // place.
        const uint32_t crc = member.crc.value_or(Crc32(member.content));
        const uint64_t compressedSize = member.compressedSize.value_or(data.size());
        const uint64_t uncompressedSize = member.uncompressedSize.value_or(member.content.size());
        const uint16_t flags = member.dataDescriptor ? 8 : 0;
        // ZIP states versions times ten: 4.5 brought the large-file form, 2.0 covers deflate.
        const uint16_t version = member.largeFile ? 45 : 20;
        // Taken before the local header is appended, because the directory must point at the
        // header's first byte.
        const auto offset = static_cast<uint32_t>(archive.size());

        // The local header: with a descriptor, zeros where the CRC and sizes would stand.
        std::string localExtra;
        if (member.largeFile) {
            // The uncompressed size comes first in the extra field, the reverse of the order in
            // the header.
            localExtra =
                member.dataDescriptor ? largeFileExtra({0, 0}) : largeFileExtra({uncompressedSize, compressedSize});
        }
        localExtra += member.extraField;
        put32(archive, 0x04034b50);
        put16(archive, version);
        put16(archive, flags);
        put16(archive, member.method);
        put16(archive, kDosTime);
        put16(archive, kDosDate);
        put32(archive, member.dataDescriptor ? 0 : crc);
        for (const uint64_t size : {compressedSize, uncompressedSize}) {
            // The large-file form is tested first, so its sizes are saturated even with a
            // descriptor; zeros stand here only for a plain member with one.
            put32(archive, member.largeFile ? kSaturated : member.dataDescriptor ? 0 : static_cast<uint32_t>(size));
        }
        put16(archive, static_cast<uint32_t>(member.name.size()));
        put16(archive, static_cast<uint32_t>(localExtra.size()));
        archive += member.name;
        archive += localExtra;
        archive += data;
        // The descriptor carries the values the local header left out. In the plain form it takes
        // 12 bytes, or 16 with the signature.
        if (member.dataDescriptor) {
            if (member.descriptorSignature) {
                put32(archive, 0x08074b50);
            }
            put32(archive, crc);
            if (member.largeFile) {
                put64(archive, compressedSize);
                put64(archive, uncompressedSize);
            } else {
                put32(archive, static_cast<uint32_t>(compressedSize));
                put32(archive, static_cast<uint32_t>(uncompressedSize));
            }
        }

        // The directory's field adds the local header's offset as a third value. The member's own
        // extraField is not repeated here; it goes into the local header only.
        const std::string centralExtra =
            member.largeFile ? largeFileExtra({uncompressedSize, compressedSize, offset}) : std::string();
        put32(directory, 0x02014b50);
        put16(directory, version); // made by
        put16(directory, version); // needed to extract
        put16(directory, flags);
        put16(directory, member.method);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, crc);
        put32(directory, member.largeFile ? kSaturated : static_cast<uint32_t>(compressedSize));
        put32(directory, member.largeFile ? kSaturated : static_cast<uint32_t>(uncompressedSize));
        put16(directory, static_cast<uint32_t>(member.name.size()));
        put16(directory, static_cast<uint32_t>(centralExtra.size()));
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, member.largeFile ? kSaturated : offset);
        directory += member.name;
        directory += centralExtra;
    }
    if (!withCentralDirectory) {
        return archive;
    }
    // Read before the directory is appended, so it marks the directory's first byte.
    const auto directoryOffset = static_cast<uint32_t>(archive.size());
    const auto count = static_cast<uint32_t>(m_members.size());
    archive += directory;
    if (m_largeFileEnd) {
        // The position of the large-file end record, kept for the locator that follows it.
        const auto largeEnd = static_cast<uint64_t>(archive.size());
        put32(archive, 0x06064b50);
        // Two 2-byte versions, two 4-byte disk numbers and four 8-byte values: 4 + 8 + 32 = 44.
        put64(archive, 44); // the record's size after this field
        put16(archive, 45); // made by
        put16(archive, 45); // needed to extract
        put32(archive, 0);  // this disk
        put32(archive, 0);  // the directory's disk
        put64(archive, count);
        put64(archive, count);
        put64(archive, directory.size());
        put64(archive, directoryOffset);
        put32(archive, 0x07064b50); // the locator
        put32(archive, 0);
        put64(archive, largeEnd);
        put32(archive, 1); // disks
    }
    put32(archive, 0x06054b50);
    // This disk and the directory's disk, both 0 for an archive in one piece.
    put16(archive, 0);
    put16(archive, 0);
    // Once for this disk and once for the whole archive. Saturated values tell a reader to take
    // the real ones from the large-file end record.
    put16(archive, m_largeFileEnd ? 0xFFFF : count);
    put16(archive, m_largeFileEnd ? 0xFFFF : count);
    put32(archive, m_largeFileEnd ? kSaturated : static_cast<uint32_t>(directory.size()));
    put32(archive, m_largeFileEnd ? kSaturated : directoryOffset);
    put16(archive, 0); // comment
    return archive;
}

} // namespace tools
