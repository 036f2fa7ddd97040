#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Player/CPlayerControlHandler.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>

class CGameCamera;
class CStatesSetComponent;

// The behaviour of component type id 56 on the local player's object: the player takes over a sentinel
// creature of the level. A level script binds the creature and hands control from the player component to
// this one. It keeps the creature (by handle: it may be destroyed or pooled while bound), the rows of its idle
// and attack states and its camera node, and listens to the creature's state ends. Enabled, the camera blends
// to the creature's camera node and the shoot control is the only control left; each tap queues the attack
// that follows the creature's current state, played when that state ends. Hits and deaths of the player go on
// to the player component. Disabled until enabled; game thread only.
class CPlayerSentinelComponent : public IComponent, public CPlayerControlHandler {
public:
    static constexpr int32_t kTypeId = 56;
    static constexpr int32_t kPlayerComponentTypeId = 42;
    // The camera hand-over to the creature's camera node: its length and the camera mode after it.
    static constexpr int kCameraBlendMs = 500;
    static constexpr int kCameraModeAfterBlend = 2;
    // The creature's states looked up when it is bound, in this order.
    enum EState : int32_t {
        STATE_IDLE,
        STATE_IDLE_1,
        STATE_IDLE_2,
        STATE_MC_ATTACK,
        STATE_MC_ATTACK_1,
        STATE_MC_ATTACK_2,
        STATE_ATTACK,
        STATE_ATTACK_1,
        STATE_ATTACK_2,
        kStateCount
    };
    static constexpr const char* kStateNames[kStateCount] = {
        "Idle", "Idle_1", "Idle_2", "MC_Attack", "MC_Attack_1", "MC_Attack_2", "Attack", "Attack_1", "Attack_2",
    };

    explicit CPlayerSentinelComponent(CGameObject* owner);
    ~CPlayerSentinelComponent() override;

    // Links the player component, forgets the camera node it would go back to, and switches off.
    void Init() override;
    // Drops the player component and the queued attack, and switches off.
    void Reset() override;
    // The input step; a tap queues the attack of the creature's current state.
    void Update(int elapsedMs) override;
    // Hits and deaths (11, 13, 14) go on to the player component unchanged; the creature's state end (17) plays
    // the queued attack.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Runs only as a change of state. On: the camera remembers what it follows and blends to the creature's
    // camera node; the controls are hidden but for the shoot control; the input is taken. Off: the camera goes
    // back to the remembered node and stops any swing; the input is given back.
    void SetEnabled(bool enabled) override;

    // Binds the creature: its state set and the rows of kStateNames in it (-1 each one it lacks), this
    // behaviour as a listener of its state ends (no longer of a previous creature's), and the first camera
    // node of its model. A null object or one without a state set binds nothing and keeps the last creature.
    void BindSentinel(CGameObject* sentinel);
    // The level's game camera, which the view hand-over drives.
    void SetCamera(CGameCamera* camera);

    CGameObject* GetSentinel() const { return m_sentinel.Get(); }
    // The row of the state kStateNames[index] in the creature's state set, -1 when it has none.
    int GetStateRow(int index) const { return m_stateRows[static_cast<size_t>(index)]; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetCameraNode() const { return m_cameraNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetRememberedCameraNode() const { return m_rememberedNode; }
    // The row the next state end plays, -1 none.
    int GetQueuedRow() const { return m_queuedRow; }

private:
    // Stops listening to the state ends of the creature bound last, found through its handle slot: a creature
    // back in its pool has a stale handle but still holds this behaviour as a listener.
    void StopListening();
    CGameCamera* GetCamera() const;
    CStatesSetComponent* SentinelStates() const;
    // The attack a tap queues in the state of that row; -1 for a state that takes none.
    int AttackAfter(int row) const;
    // The name of the state of that row among kStateNames; "?" for another.
    const char* StateName(int row) const;

    ObjectHandle m_sentinel;
    // The handle-table slot of the creature whose state set this behaviour listens to; 0 none.
    uint32_t m_listenedSlot = 0;
    std::array<int, kStateCount> m_stateRows{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    vantor::Ptr<vantor::scene::ISceneNode> m_cameraNode;
    // What the camera followed before the hand-over.
    vantor::Ptr<vantor::scene::ISceneNode> m_rememberedNode;
    ObjectHandle m_camera;
    // The player component hits and deaths go on to: linked by Init, dropped by Reset.
    IComponent* m_playerComponent = nullptr;
    int m_queuedRow = -1;
    // The owner's yaw and pitch as the handler reads them.
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
};
