#pragma once

#include "vantor/video/CVertexStreams.h"

#include <cstdint>

namespace vantor::video {
class CDriverBinding;
struct CPrimitiveStream;
} // namespace vantor::video

namespace vantor::scene {

class ISceneNode;

// One draw as the batch-compiling driver sees it: who drew it, what was drawn, and whether it was appended to
// the current batch. The driver reuses one record for every draw.
struct SCompileInfo {
    ISceneNode* node = nullptr;
    void* nodeData = nullptr;
    Ptr<video::CVertexStreams> streams;
    const video::CPrimitiveStream* primitives = nullptr;
    video::CDriverBinding** binding = nullptr;
    // 1 once the segment is appended.
    uint16_t appended = 0;
};

} // namespace vantor::scene
