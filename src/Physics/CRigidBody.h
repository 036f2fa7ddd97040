#pragma once

#include "Physics/CPhysicsWorldMember.h"
#include "Physics/SPhysicsUserData.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>

class btCollisionShape;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btDefaultMotionState;
class CGameObject;

// A simulated body of the physics world: a shape with a mass that falls, collides and takes impulses, or
// follows its transform when kinematic. Its user record names the object it belongs to, so that the
// world's queries report that object. It joins the level's world on request and leaves it when asked or
// when it is destroyed, or when the world is destroyed first. Game thread only.
class CRigidBody : public CPhysicsWorldMember {
public:
    // A capsule standing along the z axis: radius and the height of its straight part.
    enum EShape : int32_t { SHAPE_CAPSULE = 1 };

    // friction: the contact friction of the surface.
    CRigidBody(EShape shape, float radius, float height, float mass, float friction,
               const vantor::core::vector3df& position, const vantor::core::quaternion& rotation, CGameObject* user,
               uint16_t group, uint16_t mask);
    CRigidBody(const CRigidBody&) = delete;
    CRigidBody& operator=(const CRigidBody&) = delete;
    virtual ~CRigidBody();

    // Joins the running level's physics world once; nothing without a world or when already in it.
    void AddToWorld();
    void RemoveFromWorld() override;
    bool IsInWorld() const { return m_world != nullptr; }

    // Kinematic: moved only by its transform; dynamic: simulated.
    void MakeKinematic();
    void MakeDynamic();
    bool IsKinematic() const;
    // The physics library keeps each value within 0 to 1.
    void SetDamping(float linear, float angular);
    float GetLinearDamping() const;
    float GetAngularDamping() const;
    float GetMass() const { return m_mass; }

    vantor::core::vector3df GetPosition() const;
    vantor::core::quaternion GetRotation() const;
    // Moves the body's world origin and its motion state, keeping its rotation.
    void SetPosition(const vantor::core::vector3df& position);
    // Takes position and rotation from the (unscaled) matrix.
    void SetTransform(const vantor::core::matrix4& transform);
    vantor::core::vector3df GetLinearVelocity() const;
    vantor::core::vector3df GetAngularVelocity() const;
    void ClearVelocities();
    // The physics library's activation state: 1 active, 2 sleeping, 5 simulation disabled among others.
    int32_t GetActivationState() const;
    // Wakes the body and applies the impulse at the point relative to its centre.
    void ApplyImpulse(const vantor::core::vector3df& impulse, const vantor::core::vector3df& relativePoint);

private:
    float m_mass;
    uint16_t m_group;
    uint16_t m_mask;
    SPhysicsUserData m_userData;
    std::unique_ptr<btCollisionShape> m_shape;
    std::unique_ptr<btDefaultMotionState> m_motionState;
    std::unique_ptr<btRigidBody> m_body;
    btDiscreteDynamicsWorld* m_world = nullptr;
};
