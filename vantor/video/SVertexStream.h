#pragma once

#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IBuffer.h"

#include <cstdint>

namespace vantor::video {

// One vertex attribute's data: the buffer holding it, where it starts, what it holds and how far apart its
// elements lie.
struct SVertexStream {
    Ptr<IBuffer> buffer;
    uint32_t offset = 0;
    uint16_t attribute = 0;
    // An E_VERTEX_ATTRIBUTE_VALUE_TYPE.
    uint16_t componentType = 0;
    uint16_t componentCount = 0;
    uint16_t stride = 0;
};

// Bytes of one element: its components times their size.
constexpr uint32_t getElementSize(const SVertexStream& stream) {
    return stream.componentCount * getVertexAttributeValueTypeSize(stream.componentType);
}

// Whether the stream's buffer holds elementBytes at each of count vertices from vertex first on: always for no
// vertex, never without a buffer. The sums are taken in 64 bits, so no offset or stride wraps around.
inline bool holdsVertices(const SVertexStream& stream, uint32_t first, uint32_t count, uint32_t elementBytes) {
    if (count == 0) {
        return true;
    }
    if (!stream.buffer) {
        return false;
    }
    const uint64_t last = uint64_t{stream.offset} + (uint64_t{first} + count - 1) * stream.stride;
    return last + elementBytes <= stream.buffer->getSize();
}

} // namespace vantor::video
