/*
 * Turns the offsets stored in a scene database into places in its loaded blocks. buildSegments
 * lays out the header, the main data and the chunks as segments and gives every 4-byte word of
 * them one bit in a shared mark array. The pointer-field methods set and test those bits, while
 * resolveValue maps a stored value to a segment through findSegment or passes it to the parent
 * image. The section sizes and chunk descriptors must be set before buildSegments, and the marks
 * only after it.
 */
#include "vantor/collada/SResFileImage.h"

#include "vantor/collada/CResFile.h"
#include "vantor/collada/TResRef.h"
#include "vantor/memory/VantorAlloc.h"

#include <algorithm>

namespace vantor::collada {

// The texts are string literals, so the pointer stays valid and must not be freed. A value outside
// the listed cases falls through to the last return.
const char* describeResImageError(EResImageError error) {
    switch (error) {
    case EResImageError::None:
        return "no error";
    case EResImageError::NotAnImage:
        return "not a scene database (no \"BRES\" magic)";
    case EResImageError::RelocatedOnDisk:
        return "the file holds addresses, not offsets";
    case EResImageError::BadHeaderSize:
        return "the header size is not 60";
    case EResImageError::BadTotalSize:
        return "the header's total size is not the file's size";
    case EResImageError::BadSectionSizes:
        return "the relocation table, chunk and trailing sections do not fit the file";
    case EResImageError::BadParentName:
        return "the parent name lies outside the file or is not terminated";
    case EResImageError::BadChunkDescriptors:
        return "the chunk descriptors do not tile the chunk section";
    case EResImageError::ShortRead:
        return "the file is shorter than its header says";
    case EResImageError::EntryUnaligned:
        return "a relocation entry names an unaligned field";
    case EResImageError::EntryOutside:
        return "a relocation entry names a field outside the file's blocks";
    case EResImageError::EntryInRelocationTable:
        return "a relocation entry names a field inside the relocation table";
    case EResImageError::EntryTwice:
        return "two relocation entries name one field";
    case EResImageError::TargetOutside:
        return "a pointer field points outside the file's blocks";
    case EResImageError::TargetInMissingParent:
        return "a pointer field points into a parent file that is not loaded";
    case EResImageError::NoRootBlock:
        return "the root block is missing or does not fit";
    case EResImageError::FirstEntryNotTableField:
        return "the first relocation entry does not name the header's relocation-table field";
    case EResImageError::BadStringSection:
        return "the string section does not hold whole, terminated strings up to the root block";
    case EResImageError::TargetInsideString:
        return "a pointer field points into the string section but at no string";
    case EResImageError::TableOutside:
        return "a table's record count is negative or runs past its block";
    case EResImageError::MissingDatabase:
        return "no database file (a ZIP archive without either database member)";
    }
    return "unknown error";
}

// Blocks held with this deleter must come from the engine's allocator, since they go back through
// VantorFree.
void SResFileImage::SFree::operator()(uint8_t* block) const {
    VantorFree(block);
}

SResFileImage::~SResFileImage() = default;

bool SResFileImage::isPointerField(uint32_t segment, uint32_t offset) const {
    if (segment >= segments.size() || offset % 4 != 0 || offset >= segments[segment].size) {
        return false;
    }
    // Segments share one bit array, each starting at its firstMark: with firstMark 15 and offset
    // 200 the bit is 15 + 50 = 65, which is bit 1 of word 1.
    const uint32_t bit = segments[segment].firstMark + offset / 4;
    return (pointerMarks[bit / 64] >> (bit % 64) & 1) != 0;
}

// Unlike isPointerField this checks nothing: the caller must pass an existing segment and an
// aligned offset inside it. Offset 6 would mark the word at 4.
void SResFileImage::markPointerField(uint32_t segment, uint32_t offset) {
    const uint32_t bit = segments[segment].firstMark + offset / 4;
    pointerMarks[bit / 64] |= uint64_t{1} << (bit % 64);
}

int32_t SResFileImage::findSegment(uint32_t position) const {
    if (position < kResHeaderSize) {
        return static_cast<int32_t>(kHeaderSegment);
    }
    if (position < mainStart()) {
        return -1; // the relocation table is not part of the image
    }
    if (position < chunkStart) {
        return static_cast<int32_t>(kMainSegment);
    }
    // Chunks in position order: the last one that starts at or before the position.
    const auto first = segments.begin() + kFirstChunkSegment;
    // Needs the chunks in ascending order of begin. With chunks at 1000 and 1400, position 1200
    // finds the second, so the one before it is the candidate, at local offset 200.
    auto after = std::upper_bound(first, segments.end(), position,
                                  [](uint32_t value, const SResSegment& segment) { return value < segment.begin; });
    if (after == first) {
        return -1; // among the chunk descriptors
    }
    const SResSegment& chunk = *(after - 1);
    if (position - chunk.begin >= chunk.size) {
        return -1;
    }
    return static_cast<int32_t>(after - 1 - segments.begin());
}

CResRef SResFileImage::resolveValue(uint32_t value, bool fromChunk) const {
    if (value == 0) {
        return {};
    }
    // Unsigned subtraction wraps for a value below base, so the one comparison catches values on
    // both sides of this image.
    const uint32_t position = value - base;
    if (position > totalSize) {
        // Another image's offset: the parent's, whose base carries the slot bit this image's lacks.
        const SResFileImage* parentImage = parent != nullptr ? &parent->getImage() : nullptr;
        if (parentImage == nullptr || (value & kResParentSlotBit) != (parentImage->base & kResParentSlotBit) ||
            (base & kResParentSlotBit) == (parentImage->base & kResParentSlotBit)) {
            return {};
        }
        // Goes up one level at most: the value shares the parent's slot bit, and a further parent
        // would have to share it too and yet differ from this parent in it.
        return parentImage->resolveValue(value, false);
    }
    const int32_t segment = findSegment(position);
    if (segment < 0) {
        return {};
    }
    const SResSegment& found = segments[static_cast<uint32_t>(segment)];
    if (static_cast<uint32_t>(segment) < kFirstChunkSegment || fromChunk) {
        return {this, static_cast<uint32_t>(segment), position - found.begin};
    }
    // From the main data only a chunk's own position may be named: it stands for the chunk's data,
    // past its kind mask.
    if (position != found.begin || found.size <= 4) {
        return {};
    }
    // For a 64-byte chunk at position 1000, base + 1000 resolves to offset 4, while base + 1004
    // from the main data resolves to nothing.
    return {this, static_cast<uint32_t>(segment), 4};
}

void SResFileImage::buildSegments(const uint8_t* header, const uint8_t* mainData,
                                  const std::vector<const uint8_t*>& chunkData) {
    segments.clear();
    uint32_t marks = 0;
    const auto add = [&](const uint8_t* data, uint32_t begin, uint32_t size) {
        segments.push_back({data, begin, size, marks});
        // Rounds up so that a segment's partial last word has its own bit and the next segment
        // starts on a fresh one: 10 bytes take 3 bits.
        marks += (size + 3) / 4;
    };
    add(header, 0, kResHeaderSize);
    add(mainData, mainStart(), chunkStart - mainStart());
    const uint32_t chunkDataEnd = chunkStart + chunkSectionSize;
    for (uint32_t j = 0; j < chunkCount; ++j) {
        const uint32_t begin = chunkDescriptors[j].offset;
        // Chunks held together run up to the next one's start, so bytes between two belong to the
        // earlier: starts 1000 and 1400 with a section end of 1500 give sizes 400 and 100.
        // Separate chunks use their descriptor's size.
        const uint32_t end = separateChunks       ? begin + chunkDescriptors[j].size
                             : j + 1 < chunkCount ? chunkDescriptors[j + 1].offset
                                                  : chunkDataEnd;
        add(chunkData[j], begin, end - begin);
    }
    // Clears all marks, so rebuilding the segments means marking the pointer fields again.
    pointerMarks.assign((marks + 63) / 64, 0);
}

} // namespace vantor::collada
