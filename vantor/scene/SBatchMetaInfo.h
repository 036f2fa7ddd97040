#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <cstdint>
#include <vector>

namespace vantor::scene {

// The batch mesh compiler's record of one compiled segment, ranges in the batch's appended data.
struct SSegmentConstructInfo {
    // Global segment number, in compile order from 0.
    uint32_t segment = 0;
    // A dynamic segment's source mesh buffer (its content may change after batching); null for a static one.
    Ptr<CMeshBuffer> sourceBuffer;
    // A dynamic segment's source node, whose world box is the segment's box; null for a static one.
    Ptr<ISceneNode> boxSource;
    uint32_t indexStart = 0;
    uint32_t indexEnd = 0;
    uint16_t flags = 0;
    int16_t layer = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexEnd = 0;
    // The segment callback's record (copied into the segment), or null.
    const void* extraData = nullptr;

    bool isDynamic() const { return sourceBuffer != nullptr; }
};

// The batch mesh compiler's record of one batch: the batch's own material, the buffer holding its appended
// geometry and its segments in compile order.
struct SBatchMetaInfo {
    Ptr<video::CMaterial> material;
    // The renderer made for the batch's material (registered with the driver's renderer manager), which the
    // mesh withdraws from the manager when it goes; null when the material's renderer is not the batch's own.
    Ptr<video::CMaterialRenderer> ownRenderer;
    Ptr<CMeshBuffer> buffer;
    std::vector<SSegmentConstructInfo> segments;
};

} // namespace vantor::scene
