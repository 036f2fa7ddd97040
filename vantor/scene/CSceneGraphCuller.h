#pragma once

#include "vantor/scene/ICuller.h"

namespace vantor::scene {

// The engine's culler: walks the graph with the active camera's frustum (SCameraContext) and registers every
// accepted, visible node part.
class CSceneGraphCuller : public ICuller {
public:
    void cull(CSceneManager* manager, ISceneNode* root) override;
    void cull(CSceneManager* manager, const std::vector<ISceneNode*>& roots) override;
};

} // namespace vantor::scene
