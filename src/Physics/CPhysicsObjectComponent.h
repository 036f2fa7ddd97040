#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionShape;
class CComponentPhysicsObject;
class GameMpManager;

// One moment of a physics object's motion on the multiplayer server, as a client replays it.
struct SPhysicsObjectSample {
    vantor::core::vector3df position;
    vantor::core::quaternion rotation;
    int32_t timeMs = 0;
};
class CRigidBody;

// The behaviour of component type id 143: a free physics object. It holds the object's rigid body, which the
// object follows while the body is simulated; shots of the pushing kind, blasts and the repel power push it
// (as its record allows); it ends a thrown object's flight when it touches something damageable, offers
// itself to the lift power and is held by it.
class CPhysicsObjectComponent : public IComponent, public IEventRecv {
public:
    static constexpr int32_t kTypeId = COMPONENT_PHYSICS_OBJECT;
    // The filter of the stand-in body of a model without shape markers: the default group, colliding with
    // everything.
    static constexpr uint16_t kBodyGroup = 1;
    static constexpr uint16_t kBodyMask = 0xFFFF;
    // The filter of a body built from the model's shape markers: group 8, every bit of the mask but the movable
    // meshes' (0x20) and the hit shapes' (0x400).
    static constexpr uint16_t kMarkerBodyGroup = 8;
    static constexpr uint16_t kMarkerBodyMask = 0xFBDF;

    // The state of the object's update (GetState).
    enum EState : int32_t {
        STATE_START = 0,
        STATE_RESTING = 1,
        STATE_REPEL_PENDING = 2,
        STATE_APPLY_PUSH = 3,
        STATE_MOVING = 4,
        STATE_LIFTED = 5,
        STATE_THROWN = 6,
    };
    // The sub-states of a lifted object.
    enum ELiftStep : int32_t { LIFT_TAKE = 0, LIFT_RISE = 1, LIFT_HOLD = 2, LIFT_FALL = 3 };
    // The filter of a just thrown or dropped body, kept for kRestoreDelayMs before the saved one comes back:
    // it does not touch its holder's shapes while it leaves them.
    static constexpr uint16_t kThrownGroup = 1;
    static constexpr uint16_t kThrownMask = 266;
    static constexpr int kRestoreDelayMs = 90;
    // The owner's object state while the lift holds it and once it is let go.
    static constexpr int32_t kObjectStateHeld = 8;
    static constexpr int32_t kObjectStateReleased = 4;

    explicit CPhysicsObjectComponent(CGameObject* owner);
    ~CPhysicsObjectComponent() override;

    // Makes the body once from the record's mass and friction and puts it in the world: the shapes of the
    // model's shape markers (ShapeMarkers.h) when it has any, else a capsule around the object's box; no
    // record or a mass of 0 or less makes none. Then (when enabled) listens to the events its record asks
    // for, puts the body to sleep unless it starts awake, joins the AI director's throwables and starts over.
    void Init() override;
    // Starts the state machine over: state 0, the collision sound looked up, the body back at its first
    // place at rest (unless the owner is dead) with its free filter.
    void OnNodesChanged() override;
    // Leaves the AI director's throwables.
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnCollisionBegin(CGameObject* other) override;
    void OnCollisionEnd(CGameObject* other) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Shots (37), blasts (41) and the repel power (61, only while resting); nothing for a dead owner or
    // without a body. In a multiplayer game only the host pushes with shots and blasts, through the session.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // Queues the repel power's push from a player at the position facing the way; it lands after kRepelDelayS.
    void Repel(const vantor::core::vector3df& playerPosition, const vantor::core::vector3df& playerFacing);
    static constexpr float kRepelDelayS = 0.2f;
    bool HasPendingRepel() const { return m_state == STATE_REPEL_PENDING; }

    int32_t GetState() const { return m_state; }
    int32_t GetSubState() const { return m_subState; }

    // --- Multiplayer client ----------------------------------------------------------------------------------
    // Appends a motion sample from the server; past kMaxServerSamples the oldest goes, so a client that
    // stops updating does not grow the list without end.
    static constexpr size_t kMaxServerSamples = 32;
    void AddServerSample(const SPhysicsObjectSample& sample);
    size_t GetServerSampleCount() const { return m_samples.size(); }
    // A client's whole update: the owner takes the one sample, or moves between the last two by the replay
    // time, which advances by the frame but stays within their times.
    void FollowServerSamples(int elapsedMs);
    // --- Multiplayer host ------------------------------------------------------------------------------------
    // A moving object's place goes to the clients at most this often (message 119).
    static constexpr int32_t kStateSendIntervalMs = 500;

    // Null when the object has none.
    CRigidBody* GetRigidBody() const { return m_body.get(); }
    void SetRigidBody(std::unique_ptr<CRigidBody> body);

    // --- Lift ----------------------------------------------------------------------------------------------
    // A liftable object that is alive scores itself for the local player's lift power and becomes the
    // weapon manager's lift candidate when it scores higher than the candidate; otherwise its score is -1.
    // True when it scored.
    bool OfferAsLiftTarget();
    // Not held: the holder takes it (state 5): it rises to the node, its body kinematic and touching
    // nothing; true. Held: it is thrown at the holder's aimed target, or without one along the holder's
    // facing pitched up 10 degrees (only once it is at the hold point); false.
    bool ToggleLift(CGameObject* holder, const vantor::Ptr<vantor::scene::ISceneNode>& holdNode, float holdDistance,
                    float holdTolerance);
    // Thrown at the throw speed so that it reaches the point; only at the hold point. A point at the object
    // or a throw speed of 0 or less drops it.
    bool ThrowAt(const vantor::core::vector3df& target);
    // Thrown along the holder's facing pitched up by the angle; only at the hold point.
    bool ThrowForward(float angleDegrees);
    // Let go with no speed of its own; any time it is lifted.
    bool Drop();
    static constexpr float kThrowForwardPitchDegrees = 10.0f;
    bool IsLifted() const { return m_state == STATE_LIFTED; }
    bool IsAtHoldPoint() const { return m_state == STATE_LIFTED && m_subState == LIFT_HOLD; }
    // FLT_MAX while held, -1 when it does not qualify, else its last lift score.
    float GetLiftScore() const { return m_liftScore; }
    // The point it is held at: the hold node's position, moved forward by the hold distance.
    vantor::core::vector3df GetHoldPoint() const;

private:
    const CComponentPhysicsObject* GetData() const;
    bool IsEnabled() const;
    void CreateBody(const CComponentPhysicsObject& data);
    bool IsLiftable() const;
    // The steps of the state machine (CPhysicsObjectComponentStates.cpp).
    void UpdateResting();
    void UpdateRepel(int elapsedMs);
    void UpdateMoving(int elapsedMs);
    void UpdateLifted(int elapsedMs);
    void UpdateThrown();
    // Moving fast enough, its way since the last frame crosses the player's hit shapes (as its record asks).
    bool HitsPlayerOnItsWay() const;
    // The host's part of an update: the object's place goes out once it moved and the interval has passed.
    void SendStateToClients(GameMpManager& session);
    // Puts the owner where its body is.
    void FollowBody();
    // The last steps of every throw and drop: the thrown filter for a moment, then state 6.
    void Release();
    void ClearHeld();
    // The body's position, or the owner's without a body.
    vantor::core::vector3df GetBodyPosition() const;
    void MoveBodyTo(const vantor::core::vector3df& position);
    bool BodySleeps() const;

    // The free filter of the body: the markers' or the stand-in capsule's.
    uint16_t m_freeGroup = kBodyGroup;
    uint16_t m_freeMask = kBodyMask;
    bool m_initialised = false;
    // The children of a body's compound shape; they outlive the body.
    std::vector<std::unique_ptr<btCollisionShape>> m_shapeChildren;
    std::unique_ptr<CRigidBody> m_body;
    int32_t m_soundId = -1;
    int32_t m_state = STATE_START;
    int32_t m_subState = 0;
    bool m_held = false;
    float m_liftScore = -1.0f;
    ObjectHandle m_holder;
    vantor::Ptr<vantor::scene::ISceneNode> m_holdNode;
    float m_holdDistance = 0.0f;
    float m_holdTolerance = 0.0f;
    float m_holdTimerMs = 0.0f;
    float m_startDistance = 0.0f;
    int m_restoreDelayMs = 0;
    vantor::core::vector3df m_throwVelocity;
    float m_repelDelayS = 0.0f;
    vantor::core::vector3df m_pendingImpulse;
    std::vector<SPhysicsObjectSample> m_samples;
    int32_t m_replayTimeMs = -1;
    // The session time of the host's last message 119; none until the first update after the state step.
    bool m_sendTimeStored = false;
    int32_t m_lastSendTimeMs = 0;
    bool m_movedSinceSend = false;
};
