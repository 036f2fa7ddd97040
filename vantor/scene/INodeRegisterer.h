#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

namespace vantor::video {
class CMaterial;
}

namespace vantor::scene {

class ISceneNode;

// What nodes register with to be drawn: a node registers through its scene manager's node registerer, the scene
// manager itself unless another object is installed to receive the registrations (to gather them for a pass of
// its own, for example).
class INodeRegisterer {
public:
    virtual ~INodeRegisterer() = default;

    // Files a node (or one render item of it) for drawing in a pass (E_SCENE_NODE_RENDER_PASS) with the render
    // data it gets back when drawn; the sort key kNodeRenderingLayer stands for the node's rendering layer. False
    // when it was not taken.
    virtual bool registerNodeForRendering(ISceneNode* node, const void* context, video::CMaterial* material,
                                          void* renderData, int32_t pass, const core::vector3df* point,
                                          int32_t sortKey) = 0;
};

} // namespace vantor::scene
