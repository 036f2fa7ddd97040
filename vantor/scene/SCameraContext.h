#pragma once

#include "vantor/scene/ICameraSceneNode.h"

#include <cstdint>

namespace vantor::scene {

// The engine's culling context: the active camera's frustum, with the number of tests made and of rejections.
struct SCameraContext {
    Ptr<ICameraSceneNode> camera;
    uint32_t tests = 0;
    uint32_t rejections = 0;

    struct STraits {
        // The node as a whole, by the culling kind of its flag bits and its cached world box.
        static int testNode(SCameraContext& context, ISceneNode& node);
        // One culling part, by the kind the node gives for it (kinds 4 and above 6 accept with a test counted,
        // kind 6 rejects without one) and the box it fills.
        static int testData(SCameraContext& context, ISceneNode& node, const void* data);
    };
};

} // namespace vantor::scene
