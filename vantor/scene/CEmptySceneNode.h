#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/scene/ISceneNode.h"

namespace vantor::scene {

constexpr uint32_t ESNT_EMPTY = makeTypeCode('e', 'm', 't', 'y');

// A node that draws nothing and only has a bounding box, (-1, -1, -1) .. (1, 1, 1); it groups other nodes.
// Its position, rotation and scale start as the identity.
class CEmptySceneNode : public ISceneNode {
public:
    explicit CEmptySceneNode(int32_t id)
        : ISceneNode(id, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(), core::vector3df(1.0f, 1.0f, 1.0f)) {}

    uint32_t getType() const override { return ESNT_EMPTY; }
    const core::aabbox3df& getBoundingBox() const override { return m_box; }
    // A new free empty node with this node's id, state, box, children and animators.
    Ptr<ISceneNode> clone() override;

protected:
    core::aabbox3df m_box{core::vector3df(-1.0f, -1.0f, -1.0f), core::vector3df(1.0f, 1.0f, 1.0f)};
};

} // namespace vantor::scene
