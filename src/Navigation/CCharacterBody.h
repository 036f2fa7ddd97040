#pragma once

#include "Physics/CPhysicsWorldMember.h"
#include "Physics/SPhysicsUserData.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>

class btCollisionObject;
class btCollisionWorld;
class btConvexShape;
class CGameObject;
class CPhysicsWorld;

// A capsule body of a character in the physics world, standing along z, whose user record names its
// owner game object. A capsule of height 0 is a sphere. Its holder places it.
class CCharacterBody : public CPhysicsWorldMember {
public:
    CCharacterBody();
    CCharacterBody(const CCharacterBody&) = delete;
    CCharacterBody& operator=(const CCharacterBody&) = delete;
    // Leaves the world and frees the shape and body.
    virtual ~CCharacterBody();

    // Builds the capsule (radius, the distance between its sphere centres and a third size that no shape
    // here uses) for the owner; the kind tells what the body is for and is kept.
    void Create(CGameObject* owner, int32_t kind, float radius, float height, float extra);
    // Rebuilds the capsule when the sizes differ.
    void SetCapsule(float radius, float height, float extra);
    void SetPosition(const vantor::core::vector3df& position);
    void AddToWorld(CPhysicsWorld& world, uint16_t group, uint16_t mask);
    // The body's collision group and mask, written into its broadphase proxy while it is in the world.
    void SetCollisionFilter(uint16_t group, uint16_t mask);
    void RemoveFromWorld() override;

    btCollisionObject* GetBulletObject() const { return m_object.get(); }
    bool IsInWorld() const { return m_world != nullptr; }
    uint16_t GetCollisionGroup() const { return m_group; }
    uint16_t GetCollisionMask() const { return m_mask; }
    float GetRadius() const { return m_radius; }
    float GetHeight() const { return m_height; }

private:
    void BuildShape();

    SPhysicsUserData m_userData;
    int32_t m_kind = 0;
    float m_radius = 0.0f;
    float m_height = 0.0f;
    float m_extra = 0.0f;
    uint16_t m_group = 0;
    uint16_t m_mask = 0;
    std::unique_ptr<btConvexShape> m_shape;
    std::unique_ptr<btCollisionObject> m_object;
    btCollisionWorld* m_world = nullptr;
};
