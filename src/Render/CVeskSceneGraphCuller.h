#pragma once

#include "Render/SCameraVESKContext.h"

#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ICuller.h"
#include "vantor/scene/SSceneGraphCulling.h"

#include <vector>

// The engine's culling walk on the game's context.
using SSceneGraphVESKCullingTraversalTraits = vantor::scene::SSceneGraphCullingTraversalTraits<SCameraVESKContext>;

// The game's culler. It walks a subtree depth first, in child order and without allocating; every node whose
// two visibility bits are set offers its render items, and the walk goes on into its children whatever the
// test decided. An item is kept unless the game scene manager's frusta cull it (CVeskSceneManager::IsBoxCulled),
// and a kept item registers its render entries. The counters describe the last cull: the nodes reached, then
// two that stay 0.
class CVeskSceneGraphCuller : public vantor::scene::ICuller {
public:
    // Culls the subtree of root (the manager's root node when null); the manager must be the game's.
    void cull(vantor::scene::CSceneManager* manager, vantor::scene::ISceneNode* root) override;
    // The same for each root in turn; the counters become the sums over all of them.
    void cull(vantor::scene::CSceneManager* manager, const std::vector<vantor::scene::ISceneNode*>& roots) override;

    // The manager's active camera at the last cull.
    const vantor::Ptr<vantor::scene::ICameraSceneNode>& GetCamera() const { return m_camera; }

private:
    vantor::Ptr<vantor::scene::ICameraSceneNode> m_camera;
};
