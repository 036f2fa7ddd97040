#pragma once

#include "vantor/io/IReadFile.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vantor::io {

// Reading an archive member whole into memory, stored or raw-deflated, as every archive reader does
// for the members it serves from memory. The archive is read at the member's offset (readAt), so its
// position never moves and members may be read on several threads at once.
//
// What is allocated is bounded by what the archive holds, never by a size its header claims: a stored
// member's bytes and a deflated member's compressed bytes must lie within the archive before a block is
// made for them, and a deflated member's output grows as the stream produces it (doubling, from a start
// sized by its compressed bytes), so that a forged size of gigabytes costs nothing until the data is
// really there. No member inflates to more than kLargestInflatedMember.

// A block from the engine's allocator; it goes back through VantorFree unless it is handed on.
struct SMemberBlockRelease {
    void operator()(uint8_t* block) const;
};
using MemberBlock = std::unique_ptr<uint8_t[], SMemberBlockRelease>;

enum class EMemberData {
    Read,
    // "Not enough memory for decompressing"
    OutOfMemory,
    // "Error decompressing": a size no deflate stream of that length reaches, bytes that cannot be
    // read, or a stream that does not end exactly at the stated size with the stated CRC.
    Damaged,
};

// The largest member inflated into memory: any bigger claim is a damaged header.
constexpr uint32_t kLargestInflatedMember = 256u << 20;

struct SMemberData {
    EMemberData result = EMemberData::Damaged;
    MemberBlock bytes; // the member's bytes when read
};

// The size bytes at the offset, read into a new block; damaged when they do not lie within the archive.
SMemberData readStoredMember(IReadFile& archive, uint32_t offset, uint32_t size);

// The compressed bytes at the offset inflated as raw deflate data (no header) into a new block of the
// uncompressed size; with an expected CRC, the inflated bytes must have it. An archive in memory is
// inflated in place. Damaged when the compressed bytes do not lie within the archive, or the size is one
// no deflate stream of that length reaches or passes kLargestInflatedMember.
SMemberData inflateMember(IReadFile& archive, uint32_t offset, uint32_t compressedSize, uint32_t uncompressedSize,
                          std::optional<uint32_t> expectedCrc);

// A memory file named after the member that owns the block.
Ptr<IReadFile> createMemberFile(MemberBlock bytes, uint32_t size, const char* name);

} // namespace vantor::io
