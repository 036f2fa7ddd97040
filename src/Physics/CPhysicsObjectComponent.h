#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionShape;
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

    explicit CPhysicsObjectComponent(CGameObject* owner);
    ~CPhysicsObjectComponent() override;

    // Makes the body once from the record's mass and friction and puts it in the world: the shapes of the
    // model's shape markers (ShapeMarkers.h) when it has any, else a capsule around the object's box; no
    // record or a mass of 0 or less makes none.
    void Init() override;
    void Update(int elapsedMs) override;
    void OnCollisionBegin(CGameObject* other) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Shots (37), blasts (41) and the repel power (61); nothing for a dead owner or without a body. Outside a
    // multiplayer game only: there the server moves the objects.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // Queues the repel power's push from a player at the position facing the way; it lands after kRepelDelayS.
    void Repel(const vantor::core::vector3df& playerPosition, const vantor::core::vector3df& playerFacing);
    static constexpr float kRepelDelayS = 0.2f;
    bool HasPendingRepel() const { return m_repelPending; }

    // Null when the object has none.
    CRigidBody* GetRigidBody() const { return m_body.get(); }
    void SetRigidBody(std::unique_ptr<CRigidBody> body);

    // --- Lift ----------------------------------------------------------------------------------------------
    // A liftable object that is alive scores itself for the local player's lift power and becomes the
    // weapon manager's lift candidate when it scores higher than the candidate; otherwise its score is -1.
    // True when it scored.
    bool OfferAsLiftTarget();
    // Not held: the holder takes it at the node (its body turns kinematic); true. Held: it is let go (its
    // body simulated again); false.
    bool ToggleLift(CGameObject* holder, const vantor::Ptr<vantor::scene::ISceneNode>& holdNode, float holdDistance,
                    float holdTolerance);
    bool IsLifted() const { return m_held; }
    // FLT_MAX while held, -1 when it does not qualify, else its last lift score.
    float GetLiftScore() const { return m_liftScore; }
    // The point it is held at: the hold node's position, moved forward by the hold distance.
    vantor::core::vector3df GetHoldPoint() const;

private:
    bool IsLiftable() const;
    // Keeps a held object (and its body) at the hold point.
    void UpdateHold();
    // Counts the repel delay down and then applies the pending push.
    void UpdateRepel(int elapsedMs);

    // The children of a body's compound shape; they outlive the body.
    std::vector<std::unique_ptr<btCollisionShape>> m_shapeChildren;
    std::unique_ptr<CRigidBody> m_body;
    bool m_held = false;
    float m_liftScore = -1.0f;
    ObjectHandle m_holder;
    vantor::Ptr<vantor::scene::ISceneNode> m_holdNode;
    float m_holdDistance = 0.0f;
    float m_holdTolerance = 0.0f;
    bool m_repelPending = false;
    float m_repelDelayS = 0.0f;
    vantor::core::vector3df m_pendingImpulse;
};
