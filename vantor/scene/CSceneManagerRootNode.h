#pragma once

#include "vantor/scene/CEmptySceneNode.h"

namespace vantor::scene {

constexpr uint32_t ESNT_SCENE_MANAGER = makeTypeCode('s', 'm', 'g', 'r');

// The root of a scene manager's tree. Its attributes are its scene manager's; a clone of it is a plain empty
// node.
class CSceneManagerRootNode : public CEmptySceneNode {
public:
    CSceneManagerRootNode() : CEmptySceneNode(-1) {}

    uint32_t getType() const override { return ESNT_SCENE_MANAGER; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
};

} // namespace vantor::scene
