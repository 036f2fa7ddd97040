#pragma once

#include "Physics/CPhysicsWorldMember.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>

class btDiscreteDynamicsWorld;
class btRigidBody;
class btTypedConstraint;

// A joint between two limbs of a ragdoll: a hinge or a cone twist, each limb's frame given by a pivot in
// the limb's own space and Euler angles. The two limbs it links never collide with each other while it is
// in the world. It joins the level's world on request and leaves it when asked, when destroyed or when the
// world is destroyed first; the limbs must outlive it while it is in a world. Game thread only.
class CJoint : public CPhysicsWorldMember {
public:
    // The joint kinds of the ragdoll data.
    enum EKind : int32_t { KIND_HINGE = 1, KIND_CONE_TWIST = 2 };
    // Bullet's numbers of the two constraint types, by which a built joint is told apart.
    static constexpr int32_t kHingeType = 4;
    static constexpr int32_t kConeTwistType = 5;

    // Angles in radians about x, y and z, turned into a basis as Bullet's setEulerZYX does.
    using Euler = vantor::core::vector3df;

    explicit CJoint(int32_t jointId);
    CJoint(const CJoint&) = delete;
    CJoint& operator=(const CJoint&) = delete;
    virtual ~CJoint();

    // Builds the constraint between the bodies, not yet in the world. Limits: a hinge's low and high
    // angle (wrapped into -pi..pi), a cone twist's two swing spans and twist span (as given). 0, or -1 with
    // nothing built for a kind that is neither.
    int32_t Create(int32_t kind, btRigidBody& bodyA, btRigidBody& bodyB, const vantor::core::vector3df& pivotA,
                   const vantor::core::vector3df& pivotB, const Euler& eulerA, const Euler& eulerB,
                   const vantor::core::vector3df& limits);

    // Joins the running level's physics world once; nothing without a world, a constraint or when in it.
    void AddToWorld();
    void RemoveFromWorld() override;
    bool IsInWorld() const { return m_world != nullptr; }

    // As the limits of Create, a little softer for a hinge; nothing for a joint without a constraint.
    void SetLimits(const vantor::core::vector3df& limits);
    void SetFrameARotation(const Euler& euler);
    void SetFrameBRotation(const Euler& euler);
    void SetFrameAOrigin(const vantor::core::vector3df& origin);
    void SetFrameBOrigin(const vantor::core::vector3df& origin);

    int32_t GetJointId() const { return m_jointId; }
    // Bullet's type number of the constraint (kHingeType or kConeTwistType), -1 without one.
    int32_t GetType() const;
    btTypedConstraint* GetConstraint() const { return m_constraint.get(); }

    // An angle brought into -pi..pi the way the joint limits are: the remainder of a turn, then one turn
    // added or taken away where it lies beyond half of one.
    static float WrapAngle(float angle);

private:
    int32_t m_jointId;
    std::unique_ptr<btTypedConstraint> m_constraint;
    btDiscreteDynamicsWorld* m_world = nullptr;
};
