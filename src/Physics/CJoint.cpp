/*
 * Builds a Bullet hinge or cone twist from ragdoll data, puts it into the running world and lets
 * its limits and frames be changed later. Create comes first, then AddToWorld; the setters work on
 * the built constraint whether it is in the world or not, and do nothing before Create. The joint
 * owns the constraint while the world holds just a raw pointer to it, so the constraint has to
 * leave the world before it is replaced or freed. The frame setters all go through ChangeFrame,
 * which hides the difference between the two kinds.
 */
#include "Physics/CJoint.h"

#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

// The header repeats Bullet's numbers so that it need not include Bullet; this stops the build if
// the two ever differ.
static_assert(CJoint::kHingeType == HINGE_CONSTRAINT_TYPE && CJoint::kConeTwistType == CONETWIST_CONSTRAINT_TYPE);

namespace {

constexpr float kHalfTurn = 3.14159265358979f;
constexpr float kFullTurn = 2.0f * kHalfTurn;

// Limits as the ragdoll is built, and as its poses later set them.
constexpr float kHingeBuildSoftness = 0.8f;
constexpr float kHingeBuildRelaxation = 0.8f;
constexpr float kHingeSoftness = 0.9f;
constexpr float kHingeRelaxation = 1.0f;
constexpr float kConeSoftness = 0.9f;
constexpr float kConeLaterSoftness = 1.0f;
constexpr float kBias = 0.3f;
constexpr float kConeRelaxation = 1.0f;
// Limits and joints held fully each step: the limbs never drift apart.
constexpr float kStiffErp = 1.0f;
// Solver iterations of the island a joint is in (the world's own three are too few for a chain of thin limbs
// lying on a mesh: a hand pulled by its wrist's limit passes through the floor and rests under it).
constexpr int kJointSolverIterations = 10;

btTransform Frame(const vantor::core::vector3df& pivot, const CJoint::Euler& euler) {
    btMatrix3x3 basis;
    basis.setEulerZYX(euler.X, euler.Y, euler.Z);
    return btTransform(basis, ToBullet(pivot));
}

btHingeConstraint* AsHinge(btTypedConstraint* constraint) {
    // The type number is what makes the static_cast valid. A null constraint gives null, so
    // callers need no test of their own.
    return constraint != nullptr && constraint->getConstraintType() == HINGE_CONSTRAINT_TYPE
               ? static_cast<btHingeConstraint*>(constraint)
               : nullptr;
}

btConeTwistConstraint* AsConeTwist(btTypedConstraint* constraint) {
    return constraint != nullptr && constraint->getConstraintType() == CONETWIST_CONSTRAINT_TYPE
               ? static_cast<btConeTwistConstraint*>(constraint)
               : nullptr;
}

// Rewrites frame A (or B) of a hinge or a cone twist; other constraints are left alone.
template <typename Change>
void ChangeFrame(btTypedConstraint* constraint, bool frameA, Change change) {
    auto rewrite = [&](auto& joint) {
        // Works on copies and hands both back through setFrames, which takes the pair and lets
        // Bullet renew what it derives from them. The frame not chosen goes back unchanged.
        btTransform a = joint.getAFrame();
        btTransform b = joint.getBFrame();
        change(frameA ? a : b);
        joint.setFrames(a, b);
    };
    if (btHingeConstraint* hinge = AsHinge(constraint)) {
        rewrite(*hinge);
    } else if (btConeTwistConstraint* cone = AsConeTwist(constraint)) {
        rewrite(*cone);
    }
}

} // namespace

CJoint::CJoint(int32_t jointId) : m_jointId(jointId) {}

CJoint::~CJoint() {
    RemoveFromWorld();
}

float CJoint::WrapAngle(float angle) {
    // fmod keeps the sign and leaves less than one full turn, so one correction is enough: 4.0
    // becomes 4.0 - 6.283 = -2.283, and 7.0 becomes 0.717 at once. Exactly half a turn stays as it
    // is, with either sign.
    angle = std::fmod(angle, kFullTurn);
    if (angle < -kHalfTurn) {
        angle += kFullTurn;
    } else if (angle > kHalfTurn) {
        angle -= kFullTurn;
    }
    return angle;
}

int32_t CJoint::Create(int32_t kind, btRigidBody& bodyA, btRigidBody& bodyB, const vantor::core::vector3df& pivotA,
                       const vantor::core::vector3df& pivotB, const Euler& eulerA, const Euler& eulerB,
                       const vantor::core::vector3df& limits) {
    // Tested before anything is touched, so an unknown kind leaves an earlier constraint in place
    // and in its world.
    if (kind != KIND_HINGE && kind != KIND_CONE_TWIST) {
        return -1;
    }
    // The assignment to m_constraint below frees any earlier constraint, which the world must no
    // longer point to by then. A rebuilt joint is therefore out of the world until AddToWorld is
    // called again.
    RemoveFromWorld();
    const btTransform frameA = Frame(pivotA, eulerA);
    const btTransform frameB = Frame(pivotB, eulerB);
    if (kind == KIND_HINGE) {
        auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA, frameB, false);
        // A hinge has one angle, so limits.Z is not used.
        hinge->setLimit(WrapAngle(limits.X), WrapAngle(limits.Y), kHingeBuildSoftness, kBias, kHingeBuildRelaxation);
        hinge->setParam(BT_CONSTRAINT_STOP_ERP, kStiffErp);
        m_constraint = std::move(hinge);
    } else {
        auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA, frameB);
        cone->setLimit(limits.X, limits.Y, limits.Z, kConeSoftness, kBias, kConeRelaxation);
        cone->setParam(BT_CONSTRAINT_ERP, kStiffErp, 0);
        cone->setParam(BT_CONSTRAINT_STOP_ERP, kStiffErp, 0);
        m_constraint = std::move(cone);
    }
    // CConstraintSolver reads the highest such count of an island and gives its contacts the same
    // number of passes.
    m_constraint->setOverrideNumSolverIterations(kJointSolverIterations);
    return 0;
}

void CJoint::AddToWorld() {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    btDiscreteDynamicsWorld* world = physics != nullptr ? physics->GetDynamicsWorld() : nullptr;
    if (world == nullptr || m_world != nullptr || m_constraint == nullptr) {
        return;
    }
    // The true turns off collision between the two linked bodies for as long as the constraint is
    // in the world.
    world->addConstraint(m_constraint.get(), true);
    m_world = world;
    JoinedWorld(*physics);
}

void CJoint::RemoveFromWorld() {
    CPhysicsWorld::AssertIdle();
    // Create and the destructor call this for joints that never joined, so the world is tested
    // first. A set m_world implies a constraint, because AddToWorld refuses to join without one.
    if (m_world != nullptr) {
        m_world->removeConstraint(m_constraint.get());
    }
    m_world = nullptr;
    LeftWorld();
}

int32_t CJoint::GetType() const {
    return m_constraint != nullptr ? static_cast<int32_t>(m_constraint->getConstraintType()) : -1;
}

void CJoint::SetLimits(const vantor::core::vector3df& limits) {
    CPhysicsWorld::AssertIdle();
    if (btHingeConstraint* hinge = AsHinge(m_constraint.get())) {
        // Replaces the limits with their softness, bias and relaxation; the stiffness and the
        // solver passes given in Create stay.
        hinge->setLimit(WrapAngle(limits.X), WrapAngle(limits.Y), kHingeSoftness, kBias, kHingeRelaxation);
    } else if (btConeTwistConstraint* cone = AsConeTwist(m_constraint.get())) {
        cone->setLimit(limits.X, limits.Y, limits.Z, kConeLaterSoftness, kBias, kConeRelaxation);
    }
}

void CJoint::SetFrameARotation(const Euler& euler) {
    CPhysicsWorld::AssertIdle();
    // Only the basis is taken from the temporary frame, so its zero pivot is dropped and the
    // joint's own origin stays.
    ChangeFrame(m_constraint.get(), true, [&](btTransform& frame) { frame.setBasis(Frame({}, euler).getBasis()); });
}

void CJoint::SetFrameBRotation(const Euler& euler) {
    CPhysicsWorld::AssertIdle();
    ChangeFrame(m_constraint.get(), false, [&](btTransform& frame) { frame.setBasis(Frame({}, euler).getBasis()); });
}

void CJoint::SetFrameAOrigin(const vantor::core::vector3df& origin) {
    CPhysicsWorld::AssertIdle();
    // The reverse of the rotation setters: the pivot moves and the basis stays.
    ChangeFrame(m_constraint.get(), true, [&](btTransform& frame) { frame.setOrigin(ToBullet(origin)); });
}

void CJoint::SetFrameBOrigin(const vantor::core::vector3df& origin) {
    CPhysicsWorld::AssertIdle();
    ChangeFrame(m_constraint.get(), false, [&](btTransform& frame) { frame.setOrigin(ToBullet(origin)); });
}
