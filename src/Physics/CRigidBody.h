#pragma once

#include "Physics/CPhysicsWorldMember.h"
#include "Physics/SPhysicsUserData.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>

class btCollisionShape;
class btDefaultMotionState;
class btDiscreteDynamicsWorld;
class btRigidBody;
class CGameObject;

// A simulated body of the physics world: a shape with a mass that falls, collides and takes impulses, or
// follows its transform when kinematic. Its user record names the object it belongs to, so that the
// world's queries report that object. It joins the level's world on request and leaves it when asked or
// when it is destroyed, or when the world is destroyed first. Game thread only.
//
// A body is made empty and built by Create or CreateWithShape; until then (and after a kind that builds
// nothing) only HasBody, IsInWorld and the destructor may be called.
class CRigidBody : public CPhysicsWorldMember {
public:
    // The shapes CreateWithShape builds; the numbers are those of the object data.
    enum EShapeKind : int32_t {
        SHAPE_BOX = 0,       // half extents
        SHAPE_CAPSULE_Y = 1, // radius, height
        SHAPE_CYLINDER = 2,  // half extents, standing along y
        SHAPE_NONE = 3,      // builds nothing
        SHAPE_SPHERE = 4,    // radius
        SHAPE_CAPSULE_X = 100,
        SHAPE_CAPSULE_Z = 101,
    };
    // What a kind reads of it. A capsule's height is the straight part between the centres of its caps.
    struct SShapeParameters {
        vantor::core::vector3df halfExtents;
        float radius = 0.0f;
        float height = 0.0f;
    };
    static constexpr uint16_t kDefaultGroup = 0x0008;
    static constexpr uint16_t kDefaultMask = 0xFFFF;

    CRigidBody();
    CRigidBody(const CRigidBody&) = delete;
    CRigidBody& operator=(const CRigidBody&) = delete;
    virtual ~CRigidBody();

    // The shape of the kind; null for SHAPE_NONE and numbers that name no kind.
    static std::unique_ptr<btCollisionShape> MakeShape(int32_t kind, const SShapeParameters& parameters);
    // Builds the shape of the kind and the body on it (Create); false, with nothing built, when the kind
    // builds no shape.
    bool CreateWithShape(int32_t kind, float mass, float friction, const vantor::core::vector3df& position,
                         const vantor::core::quaternion& rotation, const SShapeParameters& parameters,
                         CGameObject* owner, uint16_t group, uint16_t mask);
    // Builds the body on the shape, which it keeps (the children of a compound stay their maker's and must
    // outlive the body), placed at the position and rotation, which it also keeps for
    // ResetToStoredTransform. Angular damping 0.6, no linear damping, no restitution. Not in the world yet.
    void Create(std::unique_ptr<btCollisionShape> shape, float mass, float friction,
                const vantor::core::vector3df& position, const vantor::core::quaternion& rotation, CGameObject* owner,
                uint16_t group, uint16_t mask);
    bool HasBody() const { return m_body != nullptr; }

    // Joins the running level's physics world with its group and mask once; nothing without a world or
    // when already in it.
    void AddToWorld();
    void RemoveFromWorld() override;
    bool IsInWorld() const { return m_world != nullptr; }

    // For each of the two values that differs from the current one: with save, the current value is kept
    // for RestoreCollisionFilter; with apply, the new one is written into the body's broadphase proxy too
    // (a body out of the world has none and joins with the stored values).
    void SetCollisionFilter(uint16_t group, uint16_t mask, bool apply, bool save);
    // Puts the saved group and mask back, in the body and its proxy, where they differ.
    void RestoreCollisionFilter();
    uint16_t GetGroup() const { return m_group; }
    uint16_t GetMask() const { return m_mask; }

    // Kinematic: moved only by its transform, never put to sleep; dynamic: simulated.
    void MakeKinematic();
    void MakeDynamic();
    bool IsKinematic() const;
    // The physics library's activation state: 1 active, 2 sleeping, 4 never sleeping, 5 simulation disabled.
    // Without force, a body in state 4 or 5 keeps it.
    void SetActivationState(int32_t state, bool force);
    int32_t GetActivationState() const;
    // The physics library keeps each value within 0 to 1.
    void SetDamping(float linear, float angular);
    float GetLinearDamping() const;
    float GetAngularDamping() const;
    float GetMass() const { return m_mass; }
    // The body's own gravity, which the world overwrites with its own when the body joins it.
    void SetGravity(const vantor::core::vector3df& acceleration);
    vantor::core::vector3df GetGravity() const;

    vantor::core::vector3df GetPosition() const;
    vantor::core::quaternion GetRotation() const;
    // Moves the body's world origin and its motion state, keeping its rotation.
    void SetPosition(const vantor::core::vector3df& position);
    // Turns the body, keeping its origin.
    void SetRotation(const vantor::core::quaternion& rotation);
    // Takes position and rotation from the (unscaled) matrix.
    void SetTransformMatrix(const vantor::core::matrix4& transform);
    // Moves and turns the body, its motion state with it, and wakes it.
    void SetTransform(const vantor::core::vector3df& position, const vantor::core::quaternion& rotation);
    // Wakes the body; with force even one whose simulation was switched off.
    void Activate(bool force);
    // Back to the position and rotation of Create, at rest.
    void ResetToStoredTransform();
    void SetLinearVelocity(const vantor::core::vector3df& velocity);
    vantor::core::vector3df GetLinearVelocity() const;
    vantor::core::vector3df GetAngularVelocity() const;
    void StopMotion();
    // Wakes the body and applies the impulse at the point relative to its centre.
    void ApplyImpulse(const vantor::core::vector3df& impulse, const vantor::core::vector3df& relativePoint);

    btRigidBody* GetBulletBody() const { return m_body.get(); }
    const btCollisionShape* GetShape() const { return m_shape.get(); }

private:
    // Writes the stored group and mask into the broadphase proxy and drops the pairs of the old ones.
    void ApplyFilterToProxy();

    float m_mass = 0.0f;
    uint16_t m_group = kDefaultGroup;
    uint16_t m_mask = kDefaultMask;
    uint16_t m_savedGroup = kDefaultGroup;
    uint16_t m_savedMask = kDefaultMask;
    vantor::core::vector3df m_storedPosition;
    vantor::core::quaternion m_storedRotation;
    SPhysicsUserData m_userData;
    std::unique_ptr<btCollisionShape> m_shape;
    std::unique_ptr<btDefaultMotionState> m_motionState;
    std::unique_ptr<btRigidBody> m_body;
    btDiscreteDynamicsWorld* m_world = nullptr;
};
