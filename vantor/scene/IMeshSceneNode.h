#pragma once

#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/ISceneNode.h"

namespace vantor::scene {

class IMesh;

// The base of nodes that draw a mesh. Such a node culls as a whole and can also register for the
// render-target pass.
class IMeshSceneNode : public ISceneNode {
public:
    using ISceneNode::ISceneNode;

    void getCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }
    void setTargetPassEnabled(bool enabled) override {
        setFlags(enabled ? getFlags() | ESNF_TARGET_PASS : getFlags() & ~ESNF_TARGET_PASS);
    }
    virtual void setMesh(const Ptr<IMesh>& mesh) = 0;
    virtual Ptr<IMesh> getMesh() const = 0;
};

} // namespace vantor::scene
