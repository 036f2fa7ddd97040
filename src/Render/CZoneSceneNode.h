#pragma once

#include "Render/BatchSegmExtraData.h"
#include "Render/CStaticSet.h"

#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <vector>

// A zone's scene node. Built so far: the bookkeeping of its two batch groups (the objects whose geometry it
// merges into batch meshes, static ones in group 0 and dynamic ones in group 1); the node itself grows on it.
class CZoneSceneNode {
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

    // Destroys a group's contents: the batch node is released, the set emptied (its array freed only when it
    // owns it, never when it borrows the infos'), the infos and the node references let go. The segment
    // numbers stay.
    static void DestroyBatchGroup(BatchGroup& group);
};
