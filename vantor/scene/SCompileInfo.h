#pragma once

#include "vantor/video/CVertexStreams.h"

#include <cstdint>

namespace vantor::video {
class CDriverBinding;
struct CPrimitiveStream;
} // namespace vantor::video

namespace vantor::scene {

class CMeshBuffer;
class ISceneNode;

// One draw as the batch-compiling driver sees it: who drew it, what was drawn, and whether it was appended to
// the current batch. The driver reuses one record for every draw; the batch mesh compiler hands a copy of it
// to its segment callback with the segment's number filled in, and takes the callback's flags and extra data
// back.
struct SCompileInfo {
    // The scene node whose render entry is being drawn, and the render data of that entry.
    ISceneNode* node = nullptr;
    void* nodeData = nullptr;
    // The global number of the segment (filled by the batch mesh compiler).
    uint32_t segment = 0;
    Ptr<video::CVertexStreams> streams;
    const video::CPrimitiveStream* primitives = nullptr;
    // The mesh buffer the draw came from (drawMeshBuffer), or null; valid during the callback only.
    CMeshBuffer* meshBuffer = nullptr;
    video::CDriverBinding** binding = nullptr;
    // Segment flags: 1 (visible) once the segment is appended.
    uint16_t flags = 0;
    // The segment callback's record for the segment (the game's per-segment data); not owned.
    void* extraData = nullptr;
};

} // namespace vantor::scene
