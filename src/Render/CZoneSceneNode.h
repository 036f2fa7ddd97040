#pragma once

#include "Render/BatchSegmExtraData.h"
#include "Render/CStaticSet.h"
#include "Render/LodConvention.h"

#include "vantor/core/vector3d.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/SViewFrustum.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBatchSegNodeMap;

namespace vantor::video {
class CMaterial;
} // namespace vantor::video

// A zone's scene node. The zone's objects hang below it, and while it registers it makes the zone's view frusta
// (those its portals leave visible this frame) the game scene manager's current frusta, so its subtree is culled
// against what the zone can see. The frusta belong to the zone.
//
// It batches the zone's objects: they are added in two groups (static ones in group 0, dynamic ones in group 1),
// and BuildBatches merges each group's geometry into one batch mesh drawn by one batch scene node below the zone
// node. Static objects then leave the scene graph; every object keeps the range of batch segments it drew, so it
// can be shown, hidden, moved or re-tinted by its id without its scene node. Nodes named after the LOD
// convention become LOD sets whose levels are segment ranges, switched by camera distance each frame.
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

    // One level of a LOD set: a range of the group's segment numbers and the absolute position of the node that
    // gave it.
    struct LodLevel {
        uint16_t start = 0;
        uint16_t end = 0;
        vantor::core::vector3df position;

        bool IsEmpty() const { return start >= end; }
        bool SameRange(const LodLevel& other) const { return start == other.start && end == other.end; }
    };

    struct LodSet {
        std::string name;
        LodLevel levels[kLodLevelCount];
        LodLevel defaultLevel;
        // -1 until the first choice.
        int32_t currentLevel = -1;
        // The level position relative to the zone node (kept for levels that brought no segments).
        vantor::core::vector3df offset;
        // The shared default table until the set's first valid "lod_dist=" gives it a table of its own.
        const float* table = nullptr;
        std::unique_ptr<float[]> ownTable;
        uint32_t group = 0;
    };

    struct NodeVisibilityInfo {
        vantor::scene::ISceneNode* node = nullptr;
        bool visible = false;
    };

    static constexpr uint32_t kStaticGroup = 0;
    static constexpr uint32_t kDynamicGroup = 1;

    // The LOD parameters are the ones the game's collada factory shares with every LOD root.
    CZoneSceneNode(int32_t id, const std::vector<vantor::scene::SViewFrustum>* frusta);
    ~CZoneSceneNode() override;

    bool onRegisterSceneNodeInternal(const void* context) override;
    // The LOD sets' levels by camera distance, then the base's animation.
    void onAnimate(float elapsedMs) override;
    // The node offers itself once, as a whole; its culling type stays 0, so it is always registered.
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }

    // Adds an object to group 1 (dynamic) or group 0; ignored once the batches are built.
    void AddBatchObject(const vantor::Ptr<vantor::scene::ISceneNode>& node, bool dynamic);
    // Merges each group's objects into one batch mesh and batch node; static objects leave the scene graph. A
    // later call only makes every LOD set choose its level afresh.
    void BuildBatches();
    bool IsBuilt() const { return m_built; }

    // Shows or hides the object's segments. A dynamic object shown with its node given takes its segments'
    // visibility from their source nodes (the node itself stays hidden: it is drawn through the batch).
    void SetBatchObjectVisible(int32_t id, bool visible, vantor::scene::ISceneNode* objectNode, bool dynamic);
    // Rewrites a dynamic object's segments from their source buffers where their nodes now are (update), or
    // hides them.
    void UpdateBatchObject(int32_t id, bool update);
    // Appends the material of the batch holding each of the object's segments, in range order.
    void GetBatchObjectMaterials(int32_t id, std::vector<vantor::Ptr<vantor::video::CMaterial>>& materials,
                                 bool dynamic) const;

    // Records the node and its descendants with their own visibility, and makes them visible.
    static void CollectNodeVisibility(vantor::scene::ISceneNode* node, std::vector<NodeVisibilityInfo>& infos);

    const std::vector<vantor::scene::SViewFrustum>* GetFrusta() const { return m_frusta; }
    const BatchGroup& GetGroup(uint32_t group) const { return m_groups[group]; }
    const std::vector<LodSet>& GetLodSets() const { return m_lodSets; }
    bool IsLodOn() const { return m_lodOn; }

    // Destroys a group's contents: the batch node is released, the set emptied (its array freed only when it
    // owns it, never when it borrows the infos'), the infos and the node references let go. The segment
    // numbers stay.
    static void DestroyBatchGroup(BatchGroup& group);

private:
    void BuildGroup(uint32_t groupIndex);
    // Files the node's segments (and its descendants') into the group's segment numbers and registers LOD nodes.
    void CollectLodNodes(vantor::scene::ISceneNode* node, const CBatchSegNodeMap& map, uint32_t groupIndex);
    void AddLodNode(const std::string& setName, int level, const LodLevel& record, vantor::scene::ISceneNode& node,
                    uint32_t groupIndex);
    // The set of that name among those made for the current object, or null.
    LodSet* FindCurrentObjectSet(const std::string& name);
    // Gives every level whose range equals the default's the nearest coarser level that differs.
    static void FillLevelsFromCoarser(LodSet& set);

    void SelectLodLevels(const vantor::core::vector3df& camera, const vantor::core::vector3df& zone);
    void ChooseFirstLevel(LodSet& set, const vantor::core::vector3df& camera, const vantor::core::vector3df& zone);
    void StepLevel(LodSet& set, const vantor::core::vector3df& camera, const vantor::core::vector3df& zone);
    void SetLevelVisible(const LodSet& set, int level, bool visible);
    void SetRangeVisible(const BatchGroup& group, uint32_t start, uint32_t end, bool visible);

    const BatchObjInfo* FindObject(const BatchGroup& group, int32_t id) const { return group.set.Find(id); }

    const std::vector<vantor::scene::SViewFrustum>* m_frusta;
    bool m_built = false;
    BatchGroup m_groups[2];
    uint32_t m_firstSet = 0;
    std::vector<LodSet> m_lodSets;
    const float* m_hysteresisMargin;
    const float* m_distanceMultiplier;
    const float* m_defaultTable;
    bool m_lodOn = false;
};
