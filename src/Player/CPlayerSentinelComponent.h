#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>

class CStatesSetComponent;

// The behaviour of component type id 56 on the local player's object: the player takes over a sentinel
// creature of the level. A level script binds the creature and hands control from the player component to
// this one. So far it keeps the creature (by handle: it may be destroyed or pooled while bound), the rows of
// its idle and attack states, its camera node, and listens to the creature's state ends; the camera
// transition and the attacks on tapping come with the sentinel's own controls. Disabled until enabled.
class CPlayerSentinelComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 56;
    // The creature's states looked up when it is bound, in this order.
    static constexpr int kStateCount = 9;
    static constexpr const char* kStateNames[kStateCount] = {
        "Idle", "Idle_1", "Idle_2", "MC_Attack", "MC_Attack_1", "MC_Attack_2", "Attack", "Attack_1", "Attack_2",
    };

    explicit CPlayerSentinelComponent(CGameObject* owner);
    ~CPlayerSentinelComponent() override;

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // Binds the creature: its state set and the rows of kStateNames in it (-1 each one it lacks), this
    // behaviour as a listener of its state ends (no longer of a previous creature's), and the first camera
    // node of its model. A null object or one without a state set binds nothing and keeps the last creature.
    void AttachToSentinel(CGameObject* sentinel);

    CGameObject* GetSentinel() const { return m_sentinel.Get(); }
    // The row of the state kStateNames[index] in the creature's state set, -1 when it has none.
    int GetStateRow(int index) const { return m_stateRows[static_cast<size_t>(index)]; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetCameraNode() const { return m_cameraNode; }

private:
    // Stops listening to the state ends of the creature bound last, found through its handle slot: a creature
    // back in its pool has a stale handle but still holds this behaviour as a listener.
    void StopListening();

    ObjectHandle m_sentinel;
    // The handle-table slot of the creature whose state set this behaviour listens to; 0 none.
    uint32_t m_listenedSlot = 0;
    std::array<int, kStateCount> m_stateRows{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    vantor::Ptr<vantor::scene::ISceneNode> m_cameraNode;
};
