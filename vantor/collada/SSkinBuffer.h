#pragma once

#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"

#include <cstdint>

namespace vantor::collada {

namespace detail {
class ISkinTechnique;
}

// The skinned state of one mesh buffer of a skinned mesh: the buffer that is drawn (sharing the source's index
// data, with streams of its own), its material, and which technique serves it.
struct SSkinBuffer {
    static constexpr uint8_t kNone = 255;

    // Null until a technique has prepared the buffer.
    Ptr<scene::CMeshBuffer> buffer;
    Ptr<video::CMaterial> material;
    Ptr<video::CMaterialVertexAttributeMap> attributeMap;
    // Owned by the mesh.
    detail::ISkinTechnique* technique = nullptr;
    // The material technique the choice was made for, and the one the chosen technique last prepared for.
    uint8_t materialTechnique = kNone;
    uint8_t preparedTechnique = kNone;
    // Position of the SkinIndices stream in the buffer's stream set.
    uint8_t skinIndicesStream = kNone;
    // The buffer's first vertex in the skin's vertex numbering.
    uint32_t firstVertex = 0;
    // The timer tick of the last software skinning; -1 before the first.
    int32_t frameStamp = -1;
};

} // namespace vantor::collada
