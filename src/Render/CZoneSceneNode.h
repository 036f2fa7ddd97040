#pragma once

#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/SViewFrustum.h"

#include <cstdint>
#include <vector>

// A zone's scene node: the zone's objects hang below it, and while it registers it makes the zone's view
// frusta (those its portals leave visible this frame) the game scene manager's current frusta, so its subtree
// is culled against what the zone can see. The frusta belong to the zone. Batching the zone's static
// geometry and its level-of-detail sets come with the zone batches.
class CZoneSceneNode : public vantor::scene::CEmptySceneNode {
public:
    CZoneSceneNode(int32_t id, const std::vector<vantor::scene::SViewFrustum>* frusta)
        : CEmptySceneNode(id), m_frusta(frusta) {}

    bool onRegisterSceneNodeInternal(const void* context) override;
    // The node offers itself once, as a whole; its culling type stays 0, so it is always registered.
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }

    // The zone's set-up once its objects are initialised (after it, objects no longer join the batches).
    void BuildBatches() { m_built = true; }
    bool IsBuilt() const { return m_built; }
    const std::vector<vantor::scene::SViewFrustum>* GetFrusta() const { return m_frusta; }

private:
    const std::vector<vantor::scene::SViewFrustum>* m_frusta;
    bool m_built = false;
};
