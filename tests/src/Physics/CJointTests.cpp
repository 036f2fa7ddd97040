// Joints between two limbs: hinge limits wrapped into a half turn each way, cone spans kept as given, frames
// from Euler angles, joining the world once with the limbs kept apart, and a hinge that holds a hanging box
// within its limits.
#include "Physics/CJoint.h"

#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CRigidBody.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

constexpr float kHalfPi = 1.57079633f;

// m_physics is declared first and so destroyed last: the bodies go while their world still exists.
// The joints are locals of the tests and go before the fixture's bodies, to which a Bullet
// constraint holds references.
class JointTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_physics.CreateWorld();
        m_physics.SetGravity({0.0f, 0.0f, -9.8f});
        CRigidBody::SShapeParameters box;
        box.halfExtents = {0.2f, 0.2f, 0.2f};
        m_fixed.CreateWithShape(CRigidBody::SHAPE_BOX, 0.0f, 0.5f, {}, quaternion(), box, nullptr, 1, 0xFFFF);
        m_box.CreateWithShape(CRigidBody::SHAPE_BOX, 1.0f, 0.5f, {0.0f, 0.0f, -1.0f}, quaternion(), box, nullptr, 1,
                              0xFFFF);
        m_fixed.AddToWorld();
        m_box.AddToWorld();
    }

    // A hinge about x between the fixed body's centre and the box one below it.
    void MakeHinge(CJoint& joint, const vector3df& limits) {
        // The pivot is the fixed body's centre and, in the box's own frame, (0, 0, 1): with the
        // box at z = -1 both are the world's origin. A Bullet hinge turns about the z axis of its
        // frames, so a quarter turn about y lays that axis along x.
        ASSERT_EQ(joint.Create(CJoint::KIND_HINGE, *m_fixed.GetBulletBody(), *m_box.GetBulletBody(), {},
                               {0.0f, 0.0f, 1.0f}, {0.0f, kHalfPi, 0.0f}, {0.0f, kHalfPi, 0.0f}, limits),
                  0);
    }

    CPhysicsWorld m_physics;
    CRigidBody m_fixed;
    CRigidBody m_box;
};

TEST_F(JointTest, HingeLimitsWrapIntoAHalfTurnAndConeSpansStayAsGiven) {
    CJoint hinge(7);
    // 4 - 6.283 = -2.283 and -7 + 6.283 = -0.717, so the lower limit is still below the upper
    // after wrapping; Bullet takes a lower limit above the upper as no limit at all.
    MakeHinge(hinge, {4.0f, -7.0f, 0.0f});
    ASSERT_EQ(hinge.GetType(), CJoint::kHingeType);
    auto* bulletHinge = static_cast<btHingeConstraint*>(hinge.GetConstraint());
    EXPECT_NEAR(bulletHinge->getLowerLimit(), 4.0f - 2.0f * M_PI, 1e-4);
    EXPECT_NEAR(bulletHinge->getUpperLimit(), -7.0f + 2.0f * M_PI, 1e-4);
    EXPECT_FLOAT_EQ(bulletHinge->getLimitSoftness(), 0.8f);
    EXPECT_FLOAT_EQ(bulletHinge->getParam(BT_CONSTRAINT_STOP_ERP, 5), 1.0f);
    // Both angles are already within half a turn and pass unchanged. The existing constraint is
    // altered, and its softness becomes 0.9 where Create left 0.8.
    hinge.SetLimits({-0.5f, 0.5f, 0.0f});
    EXPECT_NEAR(bulletHinge->getLowerLimit(), -0.5f, 1e-5);
    EXPECT_NEAR(bulletHinge->getUpperLimit(), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(bulletHinge->getLimitSoftness(), 0.9f);
    EXPECT_FLOAT_EQ(bulletHinge->getLimitRelaxationFactor(), 1.0f);

    const struct {
        float in;
        float out;
    } wraps[] = {{4.0f, 4.0f - 2.0f * M_PI}, {-7.0f, -7.0f + 2.0f * M_PI}, {3.0f, 3.0f}, {-3.5f, -3.5f + 2.0f * M_PI},
                 {7.0f, 7.0f - 2.0f * M_PI}, {0.0f, 0.0f}};
    for (const auto& wrap : wraps) {
        EXPECT_NEAR(CJoint::WrapAngle(wrap.in), wrap.out, 1e-5) << wrap.in;
    }

    CJoint cone(8);
    // These spans exceed pi, so wrapping would show: 4 would come back as -2.283, which is no
    // width. The order is first swing, second swing, twist.
    ASSERT_EQ(cone.Create(CJoint::KIND_CONE_TWIST, *m_fixed.GetBulletBody(), *m_box.GetBulletBody(), {},
                          {0.0f, 0.0f, 1.0f}, {}, {}, {4.0f, 3.5f, 5.0f}),
              0);
    ASSERT_EQ(cone.GetType(), CJoint::kConeTwistType);
    auto* bulletCone = static_cast<btConeTwistConstraint*>(cone.GetConstraint());
    EXPECT_FLOAT_EQ(bulletCone->getSwingSpan1(), 4.0f);
    EXPECT_FLOAT_EQ(bulletCone->getSwingSpan2(), 3.5f);
    EXPECT_FLOAT_EQ(bulletCone->getTwistSpan(), 5.0f);
    EXPECT_FLOAT_EQ(bulletCone->getLimitSoftness(), 0.9f);
    cone.SetLimits({3.5f, 4.0f, 0.5f});
    EXPECT_FLOAT_EQ(bulletCone->getSwingSpan1(), 3.5f);
    EXPECT_FLOAT_EQ(bulletCone->getTwistSpan(), 0.5f);
    EXPECT_FLOAT_EQ(bulletCone->getLimitSoftness(), 1.0f);

    CJoint unknown(9);
    // Kind 3 is not accepted: Create returns -1 and leaves no constraint, and the calls after it
    // must cope with the null pointer.
    EXPECT_EQ(unknown.Create(3, *m_fixed.GetBulletBody(), *m_box.GetBulletBody(), {}, {}, {}, {}, {}), -1);
    EXPECT_EQ(unknown.GetConstraint(), nullptr);
    unknown.SetLimits({1.0f, 1.0f, 1.0f});
    unknown.SetFrameAOrigin({1.0f, 0.0f, 0.0f});
    unknown.AddToWorld();
    EXPECT_FALSE(unknown.IsInWorld());
}

TEST_F(JointTest, FramesComeFromPivotsAndEulerAngles) {
    CJoint joint(1);
    ASSERT_EQ(joint.Create(CJoint::KIND_CONE_TWIST, *m_fixed.GetBulletBody(), *m_box.GetBulletBody(),
                           {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, kHalfPi},
                           {1.0f, 1.0f, 1.0f}),
              0);
    // Fetched once and read again after the setters, so they have to change this constraint in
    // place and not build a new one.
    const auto* cone = static_cast<const btConeTwistConstraint*>(joint.GetConstraint());
    EXPECT_EQ(cone->getAFrame().getOrigin(), btVector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(cone->getAFrame().getBasis() == btMatrix3x3::getIdentity());
    const btVector3 x = cone->getBFrame().getBasis() * btVector3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(x.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(x.y(), 1.0f, 1e-6f);

    // The setters change one part of one frame.
    joint.SetFrameARotation({0.0f, 0.0f, kHalfPi});
    joint.SetFrameBOrigin({0.0f, 0.0f, 2.0f});
    EXPECT_EQ(cone->getAFrame().getOrigin(), btVector3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR((cone->getAFrame().getBasis() * btVector3(1.0f, 0.0f, 0.0f)).y(), 1.0f, 1e-6f);
    EXPECT_EQ(cone->getBFrame().getOrigin(), btVector3(0.0f, 0.0f, 2.0f));
    EXPECT_NEAR((cone->getBFrame().getBasis() * btVector3(1.0f, 0.0f, 0.0f)).y(), 1.0f, 1e-6f);
    // Now the other part of each frame changes: B loses its rotation but must keep the origin (0,
    // 0, 2) set above.
    joint.SetFrameBRotation({});
    joint.SetFrameAOrigin({});
    EXPECT_TRUE(cone->getBFrame().getBasis() == btMatrix3x3::getIdentity());
    EXPECT_EQ(cone->getAFrame().getOrigin(), btVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(cone->getBFrame().getOrigin(), btVector3(0.0f, 0.0f, 2.0f));
}

TEST_F(JointTest, AHingeHoldsAHangingBoxWithinItsLimits) {
    CJoint hinge(1);
    MakeHinge(hinge, {-0.5f, 0.5f, 0.0f});
    hinge.RemoveFromWorld(); // out already: nothing
    hinge.AddToWorld();
    hinge.AddToWorld();
    btDiscreteDynamicsWorld& world = *m_physics.GetDynamicsWorld();
    EXPECT_EQ(world.getNumConstraints(), 1);
    // The linked bodies overlap at the pivot, but never collide.
    EXPECT_FALSE(world.getBroadphase()->getOverlappingPairCache()->needsBroadphaseCollision(
        m_fixed.GetBulletBody()->getBroadphaseHandle(), m_box.GetBulletBody()->getBroadphaseHandle()) &&
                 m_fixed.GetBulletBody()->checkCollideWith(m_box.GetBulletBody()));

    // A push that would swing it far past the limit.
    m_box.ApplyImpulse({0.0f, 3.0f, 0.0f}, {});
    // Taken as a point mass of 1 on an arm of 1, the box starts at speed 3 and would rise 9 /
    // 19.6, about 0.46, which is a swing of about 1 radian, twice the limit.
    float widest = 0.0f;
    for (int step = 0; step < 120; ++step) {
        // Bullet is stepped directly, one fixed step a call, so 120 calls make two seconds without
        // the time scale of CPhysicsWorld.
        world.stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
        const vector3df p = m_box.GetPosition();
        // Straight down counts as angle 0: at (0, 0, -1) this is atan2(0, 1), and at (0, 1, 0) it
        // would be pi / 2.
        widest = std::max(widest, std::fabs(std::atan2(p.Y, -p.Z)));
        EXPECT_NEAR(p.getLength(), 1.0f, 0.02f);
    }
    // Without this lower bound a box that hardly moved would pass too. The upper bound leaves 0.05
    // for overshoot past the limit of 0.5.
    EXPECT_GT(widest, 0.4f);
    EXPECT_LE(widest, 0.55f);

    hinge.RemoveFromWorld();
    hinge.RemoveFromWorld();
    EXPECT_EQ(world.getNumConstraints(), 0);
    // While in the world, the joint makes its two bodies ignore each other; its removal has to
    // undo that, or they would go on passing through each other.
    EXPECT_TRUE(m_fixed.GetBulletBody()->checkCollideWith(m_box.GetBulletBody()));
}

} // namespace
