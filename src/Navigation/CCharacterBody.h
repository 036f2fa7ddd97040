#pragma once

#include "Physics/CPhysicsWorldMember.h"
#include "Physics/SPhysicsUserData.h"

#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>
#include <memory>

class btCollisionObject;
class btCollisionWorld;
class btConvexShape;
class CGameObject;
class CPhysicsWorld;

// The collision body of a character in the physics world: a collision object without a rigid body, whose
// user record names its owner game object, placed by its holder every frame. Its shape follows its kind:
// kind 1 a capsule standing along z (radius size 0, distance between the sphere centres size 1), kind 4 a
// sphere of radius size 0, any other kind a sphere of radius 1. Game thread only.
class CCharacterBody : public CPhysicsWorldMember {
public:
    static constexpr int32_t kKindCapsule = 1;
    static constexpr int32_t kKindSphere = 4;
    // The radius of the shape of every other kind.
    static constexpr float kOtherKindRadius = 1.0f;

    CCharacterBody();
    CCharacterBody(const CCharacterBody&) = delete;
    CCharacterBody& operator=(const CCharacterBody&) = delete;
    // Leaves the world and frees the shape and body.
    virtual ~CCharacterBody();

    // Builds the shape of the kind and the three sizes (see above) for the owner, out of the world.
    void Create(CGameObject* owner, int32_t kind, float size0, float size1, float size2);
    // When any size differs: a new shape of the same kind replaces the old one; the body keeps its place in
    // the world, its position, group and mask.
    void Resize(float size0, float size1, float size2);
    // Moves the origin; the rotation is left as it is.
    void SetPosition(const vantor::core::vector3df& position);
    // Joins the world with the filter; adding twice adds once.
    void AddToWorld(CPhysicsWorld& world, uint16_t group, uint16_t mask);
    // The body's collision group and mask, written into its broadphase proxy while it is in the world (0, 0:
    // every query and every other body passes through it).
    void SetCollisionFilter(uint16_t group, uint16_t mask);
    void RemoveFromWorld() override;

    btCollisionObject* GetBulletObject() const { return m_object.get(); }
    bool IsInWorld() const { return m_world != nullptr; }
    int32_t GetKind() const { return m_kind; }
    uint16_t GetCollisionGroup() const { return m_group; }
    uint16_t GetCollisionMask() const { return m_mask; }
    const std::array<float, 3>& GetSize() const { return m_size; }

private:
    std::unique_ptr<btConvexShape> CreateShape() const;

    SPhysicsUserData m_userData;
    int32_t m_kind = 0;
    std::array<float, 3> m_size{};
    uint16_t m_group = 0;
    uint16_t m_mask = 0;
    std::unique_ptr<btConvexShape> m_shape;
    std::unique_ptr<btCollisionObject> m_object;
    btCollisionWorld* m_world = nullptr;
};
