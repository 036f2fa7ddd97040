#include "vantor/io/ArchiveMemberData.h"

#include "vantor/io/CMemoryReadFile.h"
#include "vantor/memory/VantorAlloc.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace vantor::io {

namespace {

// Deflate cannot shrink data by more than about 1032 to 1, so a member that claims more is damaged.
constexpr uint64_t kDeflateMaximumRatio = 1032;
// The first output block of an inflation: a few times the compressed bytes, at least this much.
constexpr uint32_t kFirstInflateBlock = 64u << 10;
constexpr uint32_t kFirstInflateExpansion = 4;

MemberBlock allocateBlock(uint32_t size) {
    return MemberBlock(static_cast<uint8_t*>(memory::tryVantorAlloc(size != 0 ? size : 1)));
}

// Whether the bytes [offset, offset + size) lie within the archive.
bool liesWithin(const IReadFile& archive, uint32_t offset, uint32_t size) {
    const int64_t archiveSize = archive.getSize();
    return archiveSize >= 0 && static_cast<uint64_t>(offset) + size <= static_cast<uint64_t>(archiveSize);
}

bool readExactly(IReadFile& archive, uint8_t* buffer, uint32_t size, uint32_t offset) {
    return size == 0 || archive.readAt(buffer, static_cast<int32_t>(size), static_cast<int32_t>(offset)) ==
                            static_cast<int32_t>(size);
}

SMemberData failed(EMemberData result) {
    return SMemberData{result, nullptr};
}

// The output of an inflation: a block that doubles while the stream produces more, up to the member's size.
class CGrowingMemberBlock {
public:
    CGrowingMemberBlock(uint32_t finalSize, uint32_t compressedSize)
        : m_finalSize(finalSize),
          m_capacity(std::min<uint64_t>(
              finalSize, std::max<uint64_t>(kFirstInflateBlock, uint64_t{compressedSize} * kFirstInflateExpansion))) {}

    bool allocate() {
        m_block = allocateBlock(m_capacity);
        return m_block != nullptr;
    }

    // Room for more output: false when the heap refused it.
    bool grow(uint32_t used) {
        const auto larger = static_cast<uint32_t>(std::min<uint64_t>(m_finalSize, uint64_t{m_capacity} * 2));
        MemberBlock next = allocateBlock(larger);
        if (next == nullptr) {
            return false;
        }
        std::memcpy(next.get(), m_block.get(), used);
        m_block = std::move(next);
        m_capacity = larger;
        return true;
    }

    uint8_t* data() const { return m_block.get(); }
    uint32_t capacity() const { return m_capacity; }
    bool full() const { return m_capacity == m_finalSize; }
    MemberBlock release() { return std::move(m_block); }

private:
    uint32_t m_finalSize;
    uint32_t m_capacity;
    MemberBlock m_block;
};

} // namespace

void SMemberBlockRelease::operator()(uint8_t* block) const {
    VantorFree(block);
}

SMemberData readStoredMember(IReadFile& archive, uint32_t offset, uint32_t size) {
    // Checked before the block is made: a header's size alone never decides what is allocated.
    if (!liesWithin(archive, offset, size)) {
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
    if (uncompressedSize > kLargestInflatedMember ||
        uncompressedSize > compressedSize * kDeflateMaximumRatio + kDeflateMaximumRatio ||
        !liesWithin(archive, offset, compressedSize)) {
        return failed(EMemberData::Damaged);
    }

    // An archive in memory is inflated where it lies; any other is read into a block first.
    MemberBlock compressed;
    const uint8_t* input = nullptr;
    if (const auto* base = static_cast<const uint8_t*>(archive.getBuffer())) {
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

    CGrowingMemberBlock output(uncompressedSize, compressedSize);
    if (!output.allocate()) {
        return failed(EMemberData::OutOfMemory);
    }
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = compressedSize;
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return failed(EMemberData::Damaged);
    }
    int status = Z_OK;
    for (;;) {
        const auto produced = static_cast<uint32_t>(stream.total_out);
        stream.next_out = output.data() + produced;
        stream.avail_out = output.capacity() - produced;
        status = inflate(&stream, Z_FINISH);
        // More output than the block holds: it grows, unless it already has the member's size.
        const bool wantsRoom = status == Z_BUF_ERROR || (status == Z_OK && stream.avail_out == 0);
        if (!wantsRoom || stream.avail_out != 0 || output.full()) {
            break;
        }
        if (!output.grow(static_cast<uint32_t>(stream.total_out))) {
            inflateEnd(&stream);
            return failed(EMemberData::OutOfMemory);
        }
    }
    const uLong produced = stream.total_out;
    inflateEnd(&stream);

    // Only a stream that ends where the member says, with its CRC when it gives one, is the member.
    if (status != Z_STREAM_END || produced != uncompressedSize || !output.full() ||
        (expectedCrc && crc32(0L, output.data(), uncompressedSize) != *expectedCrc)) {
        return failed(EMemberData::Damaged);
    }
    return SMemberData{EMemberData::Read, output.release()};
}

Ptr<IReadFile> createMemberFile(MemberBlock bytes, uint32_t size, const char* name) {
    return createMemoryReadFile(bytes.release(), static_cast<int32_t>(size), name, true);
}

} // namespace vantor::io
