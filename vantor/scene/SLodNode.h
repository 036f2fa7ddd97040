#pragma once

#include "vantor/scene/ISceneNode.h"

#include <memory>
#include <vector>

namespace vantor::scene {

// One node of a level-of-detail tree. Depth is level: the root stands for the coarsest level, its children
// for the next finer one, down to level 0. The representative shows the whole branch at this node's level;
// the kept nodes show whenever a finer level is chosen.
struct SLodNode {
    Ptr<ISceneNode> representative;
    SLodNode* parent = nullptr;
    std::vector<Ptr<ISceneNode>> keptNodes;
    std::vector<std::unique_ptr<SLodNode>> children;

    // A new finer branch below this node.
    SLodNode& addChild() {
        children.push_back(std::make_unique<SLodNode>());
        children.back()->parent = this;
        return *children.back();
    }
};

} // namespace vantor::scene
