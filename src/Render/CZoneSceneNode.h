#pragma once

#include "Render/BatchSegmExtraData.h"
#include "Render/CStaticSet.h"

#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/SViewFrustum.h"

#include <cstdint>
#include <vector>

// A zone's scene node: the zone's objects hang below it, and while it registers it makes the zone's view
// frusta (those its portals leave visible this frame) the game scene manager's current frusta, so its subtree
// is culled against what the zone can see. The frusta belong to the zone. It also keeps the bookkeeping of its
// two batch groups (the objects whose geometry it merges into batch meshes, static ones in group 0 and dynamic
// ones in group 1); batching the zone's static geometry and its level-of-detail sets grow on it.
class CZoneSceneNode : public vantor::scene::CEmptySceneNode {
public:
    // One batch object: its id (the object's scene-node id), its range [start, end) in the group's segment
    // numbers, and flags (1 for an object of group 1, 0 for group 0).
    struct BatchObjInfo {
        int32_t id = 0;
        uint16_t start = 0;
        uint16_t end = 0;
        uint32_t flags = 0;

        int32_t GetKey() const { return id; }
    };

    // One batch group: its objects' nodes and infos in order of addition, the set of infos sorted by id, the
    // global segment numbers of its batch mesh in object order, and the batch scene node that draws it.
    struct BatchGroup {
        std::vector<vantor::Ptr<vantor::scene::ISceneNode>> nodes;
        std::vector<BatchObjInfo> infos;
        CStaticSet<int32_t, BatchObjInfo> set;
        std::vector<uint32_t> segments;
        vantor::Ptr<CGameBatchSceneNode> batchNode;
    };

    CZoneSceneNode(int32_t id, const std::vector<vantor::scene::SViewFrustum>* frusta)
        : CEmptySceneNode(id), m_frusta(frusta) {}

    bool onRegisterSceneNodeInternal(const void* context) override;
    // The node offers itself once, as a whole; its culling type stays 0, so it is always registered.
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }

    // The zone's set-up once its objects are initialised (after it, objects no longer join the batches).
    void BuildBatches() { m_built = true; }
    bool IsBuilt() const { return m_built; }
    const std::vector<vantor::scene::SViewFrustum>* GetFrusta() const { return m_frusta; }

    // Destroys a group's contents: the batch node is released, the set emptied (its array freed only when it
    // owns it, never when it borrows the infos'), the infos and the node references let go. The segment
    // numbers stay.
    static void DestroyBatchGroup(BatchGroup& group);

private:
    const std::vector<vantor::scene::SViewFrustum>* m_frusta;
    bool m_built = false;
};
