#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CBoundingBoxPool.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

namespace vantor::scene {

// One segment of a batch: the geometry one scene node drew from one mesh buffer, copied into a range of the
// batch's vertex and index buffers. ExtraData is the owner's per-segment record (the game's: which node drew
// it, from which buffer).
template <class ExtraData> struct SBatchMeshSegmentInternal {
    // Flag bits.
    static constexpr uint16_t kVisible = 0x1;

    ExtraData extra{};
    // A dynamic segment's source buffer, counted: the segment is rewritten from it.
    Ptr<CMeshBuffer> sourceBuffer;
    // A static segment's world box, from the process-wide pool (made at the first box computation).
    core::PooledBox box;
    // A dynamic segment's source node, counted: its live world box is the segment's.
    Ptr<ISceneNode> boxSource;
    // Positions in the batch's index and vertex buffers; end exclusive, the storage end closes the room kept for
    // the segment.
    uint32_t indexStart = 0;
    uint32_t indexEnd = 0;
    uint32_t indexStorageEnd = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexEnd = 0;
    uint32_t vertexStorageEnd = 0;
    uint16_t flags = 0;
    // The source node's rendering layer: a transparent segment's sort key.
    int16_t layer = 0;
    // The engine frame counter of the last frame the batch scene node found the segment visible; 0 when built.
    uint32_t stamp = 0;

    bool isDynamic() const { return sourceBuffer != nullptr; }
    bool isVisible() const { return (flags & kVisible) != 0; }
    void setVisible(bool visible) {
        flags = visible ? static_cast<uint16_t>(flags | kVisible) : static_cast<uint16_t>(flags & ~kVisible);
    }
    // The world box: the source node's live one for a dynamic segment, the pooled one (empty before the first
    // box computation) for a static one.
    const core::aabbox3df& getBox() const {
        static constexpr core::aabbox3df kNoBox = core::aabbox3df::empty();
        if (boxSource != nullptr) {
            return boxSource->getTransformedBoundingBox();
        }
        return box != nullptr ? *box : kNoBox;
    }
};

// How a batch mesh fills a segment's extra data from the compiler's record: a copy of the record, or zeros
// when there is none.
template <class Segment> struct SSegmentExtraDataHandlingPolicy {
    static void copyExtraData(Segment& segment, const void* record) {
        using ExtraData = decltype(segment.extra);
        segment.extra = record != nullptr ? *static_cast<const ExtraData*>(record) : ExtraData{};
    }
};

} // namespace vantor::scene
