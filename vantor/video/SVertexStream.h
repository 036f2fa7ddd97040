#pragma once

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

} // namespace vantor::video
