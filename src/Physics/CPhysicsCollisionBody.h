#pragma once

#include "Physics/CPhysicsWorldMember.h"
#include "Physics/SPhysicsUserData.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>

class btCollisionObject;
class btCollisionWorld;
class btConvexShape;
class CGameObject;
class CPhysicsWorld;
struct SCapsule;
struct SViewVolume;

// A kinematic hit body of a game object in the physics world: a sphere or a capsule standing along its
// local z axis, whose user record names the owner, so that the world's ray casts report the owner
// itself. It follows a scene node (a bone) or its owner's position, carries the damage factor of hits
// on it and a group and mask with saved copies. Game thread only.
class CPhysicsCollisionBody : public CPhysicsWorldMember {
public:
    enum EKind : int32_t { KIND_SPHERE = 0, KIND_CAPSULE = 1 };

    // A body of the kind for the owner; height is the capsule's straight part (unused by a sphere).
    CPhysicsCollisionBody(CGameObject* owner, EKind kind, float radius, float height, uint16_t group, uint16_t mask);
    CPhysicsCollisionBody(const CPhysicsCollisionBody&) = delete;
    CPhysicsCollisionBody& operator=(const CPhysicsCollisionBody&) = delete;
    // Leaves the world and frees the shape and collision object.
    virtual ~CPhysicsCollisionBody();

    // Joins (or leaves) the physics world once; a second call either way does nothing.
    void AddToWorld(CPhysicsWorld& world);
    void RemoveFromWorld() override;
    bool IsInWorld() const { return m_world != nullptr; }

    // Takes the group and mask (also on the broad-phase entry); with save, each value that changes is kept
    // first for RestoreCollisionFilter, and a value that stays keeps what was saved for it before.
    void SetCollisionFilter(uint16_t group, uint16_t mask, bool save);
    void RestoreCollisionFilter();
    uint16_t GetGroup() const { return m_group; }
    uint16_t GetMask() const { return m_mask; }

    // The placement relative to the followed node (or to the owner's position): an offset and Euler degrees.
    void SetOffset(const vantor::core::vector3df& offset, const vantor::core::vector3df& rotationDegrees);
    // Follows the node (a counted reference) and marks the body attached; null with attached follows the
    // owner's scene node.
    void SetNode(const vantor::Ptr<vantor::scene::ISceneNode>& node, bool attached);
    const vantor::Ptr<vantor::scene::ISceneNode>& GetNode() const { return m_node; }
    bool IsAttached() const { return m_attached; }
    // Attached: the node's absolute transformation times the local one; otherwise the local one moved by
    // the owner's position. Like Translate, it moves the body's broad-phase box at once, so that rays
    // find it at its new place before the world's next step.
    void UpdateTransform();
    // Moves the collision transformation by the offset (the owner moved without its node).
    void Translate(const vantor::core::vector3df& offset);

    // Surface distance to the point: to the centre (sphere) or the axis (capsule), minus the radius;
    // negative inside.
    float DistanceToSurface(const vantor::core::vector3df& point) const;
    // False as soon as the body's bounding sphere (the sphere, or the capsule's half length plus its radius)
    // lies wholly outside one of the view volume's six planes; otherwise true with the centre.
    bool IsInFrustum(const SViewVolume& frustum, vantor::core::vector3df& centre) const;
    // The query capsule against the body taken as a capsule inflated by kHitInflation (a sphere as a capsule of
    // no length): true when they overlap, with the closest point on the query's segment and the contact point
    // pulled towards the body's centre.
    bool HitTestCapsule(const SCapsule& query, vantor::core::vector3df& point, vantor::core::vector3df& contact) const;
    static constexpr float kHitInflation = 0.02f;

    EKind GetKind() const { return m_kind; }
    float GetRadius() const { return m_radius; }
    float GetRadiusSq() const { return m_radius * m_radius; }
    float GetHeight() const { return m_height; }
    float GetDamageFactor() const { return m_damageFactor; }
    void SetDamageFactor(float factor) { m_damageFactor = factor; }
    uint8_t GetFlag() const { return m_flag; }
    void SetFlag(uint8_t flag) { m_flag = flag; }
    CGameObject* GetOwner() const { return m_owner; }
    // The world centre and the two ends of the axis (both the centre for a sphere).
    const vantor::core::vector3df& GetCentre() const { return m_centre; }
    const vantor::core::vector3df& GetAxisStart() const { return m_axisStart; }
    const vantor::core::vector3df& GetAxisEnd() const { return m_axisEnd; }
    // How far from the centre HitTestCapsule can find the body: half the axis, the radius and the inflation.
    float GetHitReach() const { return m_hitReach; }
    const vantor::core::matrix4& GetWorldTransform() const { return m_worldTransform; }
    btCollisionObject* GetBulletObject() const { return m_object.get(); }

private:
    // The radius of the sphere round the centre that holds the whole body.
    float BoundingRadius() const;
    void SetWorldTransform(const vantor::core::matrix4& transform);

    CGameObject* m_owner;
    SPhysicsUserData m_userData;
    EKind m_kind;
    float m_radius;
    float m_height;
    float m_damageFactor = 1.0f;
    uint8_t m_flag = 0;
    uint16_t m_group;
    uint16_t m_mask;
    uint16_t m_savedGroup;
    uint16_t m_savedMask;
    bool m_attached = false;
    vantor::Ptr<vantor::scene::ISceneNode> m_node;
    vantor::core::matrix4 m_localTransform;
    vantor::core::matrix4 m_worldTransform;
    vantor::core::vector3df m_centre;
    vantor::core::vector3df m_axisStart;
    vantor::core::vector3df m_axisEnd;
    float m_hitReach = 0.0f;
    std::unique_ptr<btConvexShape> m_shape;
    std::unique_ptr<btCollisionObject> m_object;
    btCollisionWorld* m_world = nullptr;
};
