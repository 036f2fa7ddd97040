#pragma once

#include "Render/LodConvention.h"

#include "vantor/collada/CRootSceneNode.h"
#include "vantor/core/vector3d.h"

#include <memory>
#include <string>
#include <vector>

// The root of a scene built for game code: once the tree is built (BuildLodSets) it groups the nodes named after
// the LOD convention (LodConvention.h) into sets and from then on shows one level of each set, chosen in its
// animation step by the squared distance between the active camera and the set, with the hysteresis bounds of
// the set's distance table. The shared LOD parameters (hysteresis margin, distance multiplier, default table)
// belong to the collada factory; the root reads them through the pointers it was given. Game thread only.
class CColladaRootLODSceneNode : public vantor::collada::CRootSceneNode {
public:
    struct LodSet {
        std::string name;
        // Levels 0 to 9; a node may fill several slots.
        vantor::Ptr<vantor::scene::ISceneNode> levels[kLodLevelCount];
        vantor::Ptr<vantor::scene::ISceneNode> defaultNode;
        // -1 until a level is chosen.
        int32_t currentLevel = -1;
        // The reference node's position relative to the root, kept for frames whose level has no node.
        vantor::core::vector3df offset;
        // The shared default table until the set's first "lod_dist=", then the set's own.
        const float* distances = nullptr;
        std::unique_ptr<float[]> ownDistances;
    };

    CColladaRootLODSceneNode(const vantor::collada::CColladaDatabase& database, const float* hysteresisMargin,
                             const float* distanceMultiplier, const float* defaultDistances);
    ~CColladaRootLODSceneNode() override;

    // Forms the sets from the tree below the root and trims them: the device's "LOD start level" drops the finest
    // levels from the scene, and empty slots take a neighbouring level's node.
    void BuildLodSets();
    // Registers every LOD node below node, each before its own descendants.
    void CollectLodNodes(vantor::scene::ISceneNode* node);
    // Registers a node as level 0 to 9, or as the set's default node (kLodDefaultLevel), which fills every slot
    // that is empty at this moment.
    void AddLodNode(const std::string& setName, int level, vantor::scene::ISceneNode* node);
    // Takes one level slot (or, for kLodDefaultLevel, every slot holding the default node and the default node)
    // out of a set.
    void RemoveLevel(LodSet& set, int level);

    // The base's animation step, then each set's level by camera distance (while switching is on).
    void onAnimate(float elapsedMs) override;
    // Switching off freezes the visible levels; on again chooses every set afresh.
    void SetLodEnabled(bool enabled);
    // Every level node of every set takes the visibility; every set chooses afresh.
    void SetAllLevelsVisible(bool visible);

    bool IsLodEnabled() const { return m_lodEnabled; }
    const std::vector<LodSet>& GetLodSets() const { return m_sets; }
    LodSet* FindLodSet(const std::string& name);

private:
    // The rule for a gap between levels here: an empty slot below the last filled one shows the previous (finer)
    // level's node. (The zone's batched sets take the next coarser level instead.)
    static void FillLevelGapsFromFinerLevel(LodSet& set);
    // Drops the finest levels of a set on devices whose "LOD start level" is above 0.
    void DropLevelsBelowStartLevel(LodSet& set, int startLevel);
    void ChooseFirstLevel(LodSet& set, const vantor::core::vector3df& camera, const vantor::core::vector3df& root);
    void StepLevel(LodSet& set, const vantor::core::vector3df& camera, const vantor::core::vector3df& root);
    float Multiplier() const { return m_distanceMultiplier != nullptr ? *m_distanceMultiplier : 1.0f; }

    std::vector<LodSet> m_sets;
    const float* m_hysteresisMargin;
    const float* m_distanceMultiplier;
    const float* m_defaultDistances;
    bool m_lodEnabled = false;
};
