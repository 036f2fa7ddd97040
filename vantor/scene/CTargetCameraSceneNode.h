#pragma once

#include "vantor/scene/CCameraSceneNode.h"

namespace vantor::scene {

constexpr uint32_t ESNT_TARGET_CAMERA = makeTypeCode('c', 'a', 'm', 'T');

// A camera that follows a node: at each registration it targets the node's world position and turns its own
// -Z axis toward it. Without a node it looks 100 units along its own -Z axis.
class CTargetCameraSceneNode : public CCameraSceneNode {
public:
    using CCameraSceneNode::CCameraSceneNode;

    bool onRegisterSceneNodeInternal(const void* context) override;
    uint32_t getType() const override { return ESNT_TARGET_CAMERA; }
    Ptr<ISceneNode> getTargetNode() const override { return m_targetNode; }
    void setTargetNode(const Ptr<ISceneNode>& node) { m_targetNode = node; }

private:
    Ptr<ISceneNode> m_targetNode;
};

} // namespace vantor::scene
