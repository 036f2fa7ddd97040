#pragma once

#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/IBuffer.h"

#include <vector>

namespace vantor::collada {

// What the engine builds at run time from one mesh data record, kept beside the image (whose bytes stay as
// read): the GPU buffer of its vertex data and, per buffer record, the buffer of its index data and the mesh
// buffer that the meshes of the geometry share.
struct SMeshDataSlots {
    struct SBufferSlots {
        Ptr<video::IBuffer> indexData;
        Ptr<scene::CMeshBuffer> sharedMeshBuffer;
    };

    Ptr<video::IBuffer> vertexData;
    std::vector<SBufferSlots> buffers;
};

} // namespace vantor::collada
