#pragma once

#include "vantor/io/IReadFile.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vantor::io {

// Reading an archive member whole into memory, stored or raw-deflated, as every archive reader does
// for the members it serves from memory. The archive is read at the member's offset (readAt), so its
// position never moves and members may be read on several threads at once.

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

struct SMemberData {
    EMemberData result = EMemberData::Damaged;
    MemberBlock bytes; // the member's bytes when read
};

// The size bytes at the offset, read into a new block.
SMemberData readStoredMember(IReadFile& archive, uint32_t offset, uint32_t size);

// The compressed bytes at the offset inflated as raw deflate data (no header) into a new block of the
// uncompressed size; with an expected CRC, the inflated bytes must have it. An archive in memory is
// inflated in place.
SMemberData inflateMember(IReadFile& archive, uint32_t offset, uint32_t compressedSize, uint32_t uncompressedSize,
                          std::optional<uint32_t> expectedCrc);

// A memory file named after the member that owns the block.
Ptr<IReadFile> createMemberFile(MemberBlock bytes, uint32_t size, const char* name);

} // namespace vantor::io
