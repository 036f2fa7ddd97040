#pragma once

#include "Level/CZoneManager.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <vector>

// The running level, reached through GetLevel (null between levels). Constructing it makes it the
// running level; destroying it clears the pointer and the game's global event queues. So far it
// holds the zone manager and the shared scene-node pool that game objects use.
class CLevel {
public:
    CLevel();
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;
    // Clears the posted events of GlobalEventManager, applies its queued removals, then clears it.
    ~CLevel();

    CZoneManager* GetZoneManager() { return &m_zoneManager; }

    // The shared scene-node pool: entry i holds one node that objects with that pool index borrow
    // while their node is loaded.
    void SetPooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node);
    // The node of the entry, made visible; null for an index outside the pool or an entry that is
    // handed out.
    vantor::Ptr<vantor::scene::ISceneNode> AcquirePooledSceneNode(int32_t index);
    void ReleasePooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node);

private:
    CZoneManager m_zoneManager;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_pooledSceneNodes;
};

CLevel* GetLevel();
