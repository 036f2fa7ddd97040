#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor::collada {

class CResFile;
class CResRef;

// Why an image could not be loaded.
enum class EResImageError : uint8_t {
    None,
    NotAnImage,          // the magic is not "BRES"
    RelocatedOnDisk,     // the file's flags say it holds addresses, not offsets
    BadHeaderSize,       // the relocation table does not start at byte 60
    BadTotalSize,        // the header's total size is not the file's size
    BadSectionSizes,     // the relocation table, chunk and trailing sections do not fit the file
    BadParentName,       // the parent name record lies outside the file or is not terminated
    BadChunkDescriptors, // the chunks do not tile the chunk section
    ShortRead,           // the stream gave fewer bytes than the header promises
    EntryUnaligned,      // a relocation entry names a field that is not 4-byte aligned
    EntryOutside,        // a relocation entry names a field outside the file's blocks
    EntryInRelocationTable,
    EntryTwice,    // two relocation entries name one field
    TargetOutside, // a pointer field's offset resolves to no block
    TargetInMissingParent,
    NoRootBlock,             // the header's root pointer is not relocated or the root does not fit
    FirstEntryNotTableField, // the first relocation entry does not name the header's relocation-table field
    BadStringSection,        // the string section's records do not tile it up to the root block
    TargetInsideString,      // a pointer into the string section names no string's first character
    TableOutside,            // a table's count is negative or runs past its block
    MissingDatabase,         // no file, or a ZIP archive that holds neither database member
};

const char* describeResImageError(EResImageError error);

// One block of a loaded image and the span of the file's offset space it holds.
struct SResSegment {
    const uint8_t* data = nullptr; // null once the block is released
    uint32_t begin = 0;            // offset-space position of data[0], base removed
    uint32_t size = 0;
    uint32_t firstMark = 0; // index of the block's first word in the pointer-field marks
};

// A chunk as its descriptor places it: file position and size.
struct SResChunkDescriptor {
    uint32_t size = 0;
    uint32_t offset = 0;
};

// A loaded ".bdae" file. The bytes stay exactly as in the file: stored offsets are never turned into
// addresses inside the image. Relocation checks every entry of the relocation table and marks the
// fields it names; a marked field's offset is resolved when it is read (TResRef.h), to the main
// block, a chunk or the parent's image. A field that is not marked, or holds 0, reads as null.
struct SResFileImage {
    struct SFree {
        void operator()(uint8_t* block) const;
    };
    using Block = std::unique_ptr<uint8_t[], SFree>;

    SResFileImage() = default;
    SResFileImage(const SResFileImage&) = delete;
    SResFileImage& operator=(const SResFileImage&) = delete;
    ~SResFileImage();

    // The header copy followed by the main data (the relocation table left out); empty for an image
    // mapped from memory, whose blocks lie in that memory.
    Block image;
    bool relocated = false;
    // The table as read; released once relocation is done.
    std::vector<uint32_t> relocationTable;
    uint32_t totalSize = 0;
    uint32_t chunkSectionSize = 0;
    uint32_t chunkCount = 0;
    // Position of the first chunk descriptor: where the main data ends.
    uint32_t chunkStart = 0;
    std::vector<SResChunkDescriptor> chunkDescriptors;
    // The chunk data: one block per chunk, or one block for all (contiguous chunks).
    std::vector<Block> chunks;
    bool separateChunks = false;
    uint32_t trailingSectionSize = 0;

    uint32_t base = 0;
    uint32_t relocationCount = 0;
    // 0 the header, 1 the main data, 2 + j chunk j.
    std::vector<SResSegment> segments;
    // One bit per word of every segment: set for the pointer fields the relocation table names.
    std::vector<uint64_t> pointerMarks;
    // The file this one points into; held, so it outlives every pointer into it.
    Ptr<CResFile> parent;
    // Set for an image that lies in memory it does not own.
    bool mapped = false;

    static constexpr uint32_t kHeaderSegment = 0;
    static constexpr uint32_t kMainSegment = 1;
    static constexpr uint32_t kFirstChunkSegment = 2;

    // Where the main data starts: header size plus the relocation table.
    uint32_t mainStart() const { return kResHeaderSize + 4 * relocationCount; }
    const uint8_t* segmentData(uint32_t segment) const {
        return segment < segments.size() ? segments[segment].data : nullptr;
    }
    uint32_t segmentSize(uint32_t segment) const { return segment < segments.size() ? segments[segment].size : 0; }
    bool isPointerField(uint32_t segment, uint32_t offset) const;
    void markPointerField(uint32_t segment, uint32_t offset);

    // The block and byte a stored pointer value names, or a null reference: the header or the main
    // data; from a field in the main data, a chunk's data past its kind mask when the value is the
    // chunk's own position; from a field in a chunk, any byte of a chunk; a value past the file, the
    // parent's image. The value 0 is null.
    CResRef resolveValue(uint32_t value, bool fromChunk) const;
    // The segment that holds the position of the offset space (base removed), or -1.
    int32_t findSegment(uint32_t position) const;
    // Builds the segments and mark words once the blocks are in place.
    void buildSegments(const uint8_t* header, const uint8_t* mainData, const std::vector<const uint8_t*>& chunkData);
};

} // namespace vantor::collada
