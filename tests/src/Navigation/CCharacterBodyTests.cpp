// The character body in a physics world: its shape by kind, resizing in place, and its collision filter.
#include "Navigation/CCharacterBody.h"

#include "Physics/CPhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

constexpr uint16_t kBodyGroup = 0x0010;
constexpr uint16_t kBodyMask = 0x00FF;
// The queries of these tests: every group but the body's own bit in the mask is off.
constexpr uint16_t kQueryGroup = 0x0001;
constexpr uint16_t kQueryMask = kBodyGroup;

class CharacterBodyTest : public ::testing::Test {
protected:
    void SetUp() override { physics.CreateWorld(); }
    void TearDown() override { physics.DestroyWorld(); }

    // A ray down through the place where the body stands, and a small sphere swept through it.
    bool RayHits() {
        vector3df point;
        vector3df normal;
        return physics.RayTest({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -10.0f}, point, normal, kQueryGroup, kQueryMask);
    }
    bool SweepHits() {
        vector3df point;
        vector3df normal;
        int32_t material = 0;
        float fraction = 1.0f;
        return physics.ConvexSweepWithMaterial(0.1f, 0.0f, {-10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, point, normal,
                                               material, fraction, kQueryGroup, kQueryMask);
    }

    CPhysicsWorld physics;
};

TEST_F(CharacterBodyTest, TheKindChoosesTheShape) {
    struct Case {
        int32_t kind;
        int shapeType;
        float radius;
        float halfHeight; // of the capsule's cylinder
    };
    const Case cases[] = {
        {1, CAPSULE_SHAPE_PROXYTYPE, 0.4f, 0.6f},
        {4, SPHERE_SHAPE_PROXYTYPE, 0.4f, 0.0f},
        {0, SPHERE_SHAPE_PROXYTYPE, 1.0f, 0.0f},
        {7, SPHERE_SHAPE_PROXYTYPE, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CCharacterBody body;
        body.Create(nullptr, c.kind, 0.4f, 1.2f, 0.0f);
        const btCollisionShape* shape = body.GetBulletObject()->getCollisionShape();
        ASSERT_EQ(shape->getShapeType(), c.shapeType);
        if (c.shapeType == CAPSULE_SHAPE_PROXYTYPE) {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            EXPECT_EQ(capsule->getUpAxis(), 2);
            EXPECT_FLOAT_EQ(capsule->getRadius(), c.radius);
            EXPECT_FLOAT_EQ(capsule->getHalfHeight(), c.halfHeight);
        } else {
            EXPECT_FLOAT_EQ(static_cast<const btSphereShape*>(shape)->getRadius(), c.radius);
        }
        EXPECT_FALSE(body.IsInWorld());
    }
}

TEST_F(CharacterBodyTest, ResizeKeepsThePlaceAndTheFilterAndDoesNothingForTheSameSize) {
    CCharacterBody body;
    body.Create(nullptr, CCharacterBody::kKindCapsule, 0.5f, 1.0f, 0.0f);
    body.SetPosition({0.0f, 0.0f, 0.0f});
    body.AddToWorld(physics, kBodyGroup, kBodyMask);
    body.SetPosition({3.0f, 0.0f, 0.0f});
    const btCollisionShape* before = body.GetBulletObject()->getCollisionShape();
    body.Resize(0.5f, 1.0f, 0.0f);
    EXPECT_EQ(body.GetBulletObject()->getCollisionShape(), before);

    body.Resize(3.5f, 1.0f, 0.0f);
    const auto* capsule = static_cast<const btCapsuleShape*>(body.GetBulletObject()->getCollisionShape());
    EXPECT_FLOAT_EQ(capsule->getRadius(), 3.5f);
    EXPECT_TRUE(body.IsInWorld());
    EXPECT_FLOAT_EQ(body.GetBulletObject()->getWorldTransform().getOrigin().x(), 3.0f);
    const btBroadphaseProxy* proxy = body.GetBulletObject()->getBroadphaseHandle();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->m_collisionFilterGroup, kBodyGroup);
    EXPECT_EQ(proxy->m_collisionFilterMask, kBodyMask);
    // The grown capsule at x = 3 reaches the ray at x = 0 at once.
    EXPECT_TRUE(RayHits());
}

TEST_F(CharacterBodyTest, AFilterOfZeroLetsRaysAndSweepsPassUntilItIsRestored) {
    CCharacterBody body;
    body.Create(nullptr, CCharacterBody::kKindCapsule, 0.5f, 1.0f, 0.0f);
    body.AddToWorld(physics, kBodyGroup, kBodyMask);
    ASSERT_TRUE(RayHits());
    ASSERT_TRUE(SweepHits());
    body.SetCollisionFilter(0, 0);
    EXPECT_FALSE(RayHits());
    EXPECT_FALSE(SweepHits());
    body.SetCollisionFilter(kBodyGroup, kBodyMask);
    EXPECT_TRUE(RayHits());
    EXPECT_TRUE(SweepHits());
    // Out of the world the filter is only kept; it joins with the one it is added with.
    body.RemoveFromWorld();
    body.SetCollisionFilter(0, 0);
    EXPECT_FALSE(RayHits());
    body.AddToWorld(physics, kBodyGroup, kBodyMask);
    EXPECT_TRUE(RayHits());
}

} // namespace
