#pragma once

#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/SViewFrustum.h"

#include <vector>

class CVeskSceneManager;

// The game scene manager's "GlobalRoot": the node below the engine's root under which free-standing game nodes
// hang. It holds the default view frusta of culling, one frustum: the active camera's, copied in each frame.
// When it registers it makes them the scene manager's current frusta, so that from it on (its whole subtree
// included) nodes are culled against the camera until a zone puts its own frusta in place.
class CGlobalRootSceneNode : public vantor::scene::CEmptySceneNode {
public:
    // The node makes its frusta current on this manager, which owns it.
    explicit CGlobalRootSceneNode(CVeskSceneManager& manager);

    bool onRegisterSceneNodeInternal(const void* context) override;
    // The node offers itself once, as a whole; its culling type stays 0, so it is always registered.
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }

    // Copies the whole frustum into the first element.
    void SetFrustum(const vantor::scene::SViewFrustum& frustum) { m_frusta[0] = frustum; }
    const std::vector<vantor::scene::SViewFrustum>& GetFrusta() const { return m_frusta; }

private:
    CVeskSceneManager& m_manager;
    std::vector<vantor::scene::SViewFrustum> m_frusta;
};
