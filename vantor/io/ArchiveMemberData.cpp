#include "vantor/io/ArchiveMemberData.h"

#include "vantor/io/CMemoryReadFile.h"
#include "vantor/memory/VantorAlloc.h"

#include <zlib.h>

#include <limits>

namespace vantor::io {

namespace {

// Deflate cannot shrink data by more than about 1032 to 1, so a member that claims more is damaged;
// the bound keeps a damaged header from asking for gigabytes before a byte is inflated.
constexpr uint64_t kDeflateMaximumRatio = 1032;
constexpr uint32_t kLargestMember = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());

MemberBlock allocateBlock(uint32_t size) {
    return MemberBlock(static_cast<uint8_t*>(memory::tryVantorAlloc(size != 0 ? size : 1)));
}

bool readExactly(IReadFile& archive, uint8_t* buffer, uint32_t size, uint32_t offset) {
    if (size > kLargestMember || offset > kLargestMember) {
        return false;
    }
    return size == 0 || archive.readAt(buffer, static_cast<int32_t>(size), static_cast<int32_t>(offset)) ==
                            static_cast<int32_t>(size);
}

SMemberData failed(EMemberData result) {
    return SMemberData{result, nullptr};
}

} // namespace

void SMemberBlockRelease::operator()(uint8_t* block) const {
    VantorFree(block);
}

SMemberData readStoredMember(IReadFile& archive, uint32_t offset, uint32_t size) {
    if (size > kLargestMember) {
        return failed(EMemberData::Damaged);
    }
    MemberBlock bytes = allocateBlock(size);
    if (bytes == nullptr) {
        return failed(EMemberData::OutOfMemory);
    }
    if (!readExactly(archive, bytes.get(), size, offset)) {
        return failed(EMemberData::Damaged);
    }
    return SMemberData{EMemberData::Read, std::move(bytes)};
}

SMemberData inflateMember(IReadFile& archive, uint32_t offset, uint32_t compressedSize, uint32_t uncompressedSize,
                          std::optional<uint32_t> expectedCrc) {
    if (uncompressedSize > kLargestMember ||
        uncompressedSize > compressedSize * kDeflateMaximumRatio + kDeflateMaximumRatio) {
        return failed(EMemberData::Damaged);
    }
    MemberBlock output = allocateBlock(uncompressedSize);
    if (output == nullptr) {
        return failed(EMemberData::OutOfMemory);
    }

    // An archive in memory is inflated where it lies; any other is read into a block first.
    MemberBlock compressed;
    const uint8_t* input = nullptr;
    if (const auto* base = static_cast<const uint8_t*>(archive.getBuffer())) {
        if (static_cast<uint64_t>(offset) + compressedSize > static_cast<uint64_t>(archive.getSize())) {
            return failed(EMemberData::Damaged);
        }
        input = base + offset;
    } else {
        compressed = allocateBlock(compressedSize);
        if (compressed == nullptr) {
            return failed(EMemberData::OutOfMemory);
        }
        if (!readExactly(archive, compressed.get(), compressedSize, offset)) {
            return failed(EMemberData::Damaged);
        }
        input = compressed.get();
    }

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = compressedSize;
    stream.next_out = output.get();
    stream.avail_out = uncompressedSize;
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return failed(EMemberData::Damaged);
    }
    const int status = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);

    // Only a stream that ends where the member says, with its CRC when it gives one, is the member.
    if (status != Z_STREAM_END || produced != uncompressedSize ||
        (expectedCrc && crc32(0L, output.get(), uncompressedSize) != *expectedCrc)) {
        return failed(EMemberData::Damaged);
    }
    return SMemberData{EMemberData::Read, std::move(output)};
}

Ptr<IReadFile> createMemberFile(MemberBlock bytes, uint32_t size, const char* name) {
    return createMemoryReadFile(bytes.release(), static_cast<int32_t>(size), name, true);
}

} // namespace vantor::io
