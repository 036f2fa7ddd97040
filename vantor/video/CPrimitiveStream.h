#pragma once

#include "vantor/video/E_INDEX_TYPE.h"
#include "vantor/video/E_PRIMITIVE_TYPE.h"
#include "vantor/video/IBuffer.h"

#include <cstdint>

namespace vantor::video {

// The index half of a draw: which primitives, from which indices (or vertices when there is no index buffer).
struct CPrimitiveStream {
    // Null for a draw without indices.
    Ptr<IBuffer> indexBuffer;
    // Byte offset of the first index inside the index buffer.
    uint32_t indexOffset = 0;
    // Indices of an indexed draw, vertices of one without indices.
    uint32_t count = 0;
    // First vertex of a draw without indices.
    uint32_t firstVertex = 0;
    // One past the last vertex.
    uint32_t endVertex = 0;
    uint16_t indexType = EIT_NONE;
    uint16_t primitiveType = EPT_TRIANGLES;

    bool isIndexed() const { return indexBuffer != nullptr; }
    uint32_t getPrimitiveCount() const { return video::getPrimitiveCount(primitiveType, count); }
};

} // namespace vantor::video
