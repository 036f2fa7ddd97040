// Rigid bodies and ragdoll limbs: the shapes of each kind, joining the world once, the collision filter kept
// and put back (in the wrapper and in the broadphase), the stored transform, a box coming to rest on a
// mesh, and the limbs' heavy mass while the animation carries them.
#include "Physics/BulletVectors.h"
#include "Physics/CBodyPart.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CRigidBody.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

CRigidBody::SShapeParameters Parameters(vector3df halfExtents, float radius, float height) {
    CRigidBody::SShapeParameters parameters;
    parameters.halfExtents = halfExtents;
    parameters.radius = radius;
    parameters.height = height;
    return parameters;
}

// AddToWorld takes no world as an argument, yet the bodies land in the world made here, as the
// counts from ObjectsInWorld show. SetUp therefore has to create it before a test adds a body. Z
// is up: gravity is -9.8 along it.
class RigidBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_physics.CreateWorld();
        m_physics.SetGravity({0.0f, 0.0f, -9.8f});
    }
    int ObjectsInWorld() { return m_physics.GetCollisionWorld()->getNumCollisionObjects(); }

    // Outlives the bodies, which are locals of the test functions and are destroyed before the
    // fixture is.
    CPhysicsWorld m_physics;
};

TEST_F(RigidBodyTest, EachKindBuildsItsShape) {
    // One set of parameters serves all kinds. The height of 1.2 is the straight part of a capsule,
    // without its round ends, so the half height checked below is 0.6.
    const CRigidBody::SShapeParameters parameters = Parameters({0.5f, 1.0f, 1.5f}, 0.4f, 1.2f);
    struct Case {
        int32_t kind;
        int shapeType;
        int upAxis; // capsules and cylinders; -1 for the rest
        float margin;
    };
    const Case cases[] = {
        {CRigidBody::SHAPE_BOX, BOX_SHAPE_PROXYTYPE, -1, CONVEX_DISTANCE_MARGIN},
        {CRigidBody::SHAPE_CAPSULE_Y, CAPSULE_SHAPE_PROXYTYPE, 1, 0.4f},
        {CRigidBody::SHAPE_CYLINDER, CYLINDER_SHAPE_PROXYTYPE, 1, CONVEX_DISTANCE_MARGIN},
        {CRigidBody::SHAPE_SPHERE, SPHERE_SHAPE_PROXYTYPE, -1, 0.4f},
        {CRigidBody::SHAPE_CAPSULE_X, CAPSULE_SHAPE_PROXYTYPE, 0, 0.4f},
        {CRigidBody::SHAPE_CAPSULE_Z, CAPSULE_SHAPE_PROXYTYPE, 2, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CRigidBody body;
        // Asserted, not just expected, because the checks after it dereference the shape.
        ASSERT_TRUE(body.CreateWithShape(c.kind, 2.0f, 0.5f, {}, quaternion(), parameters, nullptr, 1, 0xFFFF));
        const btCollisionShape* shape = body.GetShape();
        EXPECT_EQ(shape->getShapeType(), c.shapeType);
        EXPECT_FLOAT_EQ(shape->getMargin(), c.margin);
        if (c.shapeType == CAPSULE_SHAPE_PROXYTYPE) {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            EXPECT_EQ(capsule->getUpAxis(), c.upAxis);
            EXPECT_FLOAT_EQ(capsule->getRadius(), 0.4f);
            EXPECT_FLOAT_EQ(capsule->getHalfHeight(), 0.6f);
            // Bullet's capsule margin is its radius: the round part.
            btVector3 low;
            btVector3 high;
            capsule->getAabb(btTransform::getIdentity(), low, high);
            // Half height plus radius: 0.6 + 0.4 = 1.0. Counting the margin on top of the radius
            // would give 1.4.
            EXPECT_NEAR(high[c.upAxis], 1.0f, 1e-4f);
        } else if (c.shapeType == CYLINDER_SHAPE_PROXYTYPE) {
            EXPECT_EQ(static_cast<const btCylinderShape*>(shape)->getUpAxis(), c.upAxis);
        }
    }
    // None of these four numbers names a shape. The cast gives the list a single element type,
    // without which it could not be deduced.
    for (const int32_t kind : {static_cast<int32_t>(CRigidBody::SHAPE_NONE), 5, -1, 102}) {
        CRigidBody body;
        EXPECT_FALSE(body.CreateWithShape(kind, 2.0f, 0.5f, {}, quaternion(), parameters, nullptr, 1, 0xFFFF));
        EXPECT_FALSE(body.HasBody());
        // Joining without a body must do nothing, so a failed creation needs no special care from
        // the caller.
        body.AddToWorld();
        EXPECT_FALSE(body.IsInWorld());
    }
}

TEST_F(RigidBodyTest, JoinsOnceAndPutsBackTheFilterItKept) {
    CRigidBody body;
    body.CreateWithShape(CRigidBody::SHAPE_SPHERE, 1.0f, 0.5f, {}, quaternion(), Parameters({}, 0.5f, 0.0f), nullptr,
                         CRigidBody::kDefaultGroup, CRigidBody::kDefaultMask);
    body.RemoveFromWorld(); // out already: nothing
    body.AddToWorld();
    body.AddToWorld();
    EXPECT_EQ(ObjectsInWorld(), 1);
    // The proxy exists only while the body is in the world. The checks below keep reading through
    // this one pointer, so applying a filter has to change the proxy in place; removing and adding
    // the body again would leave the pointer dangling.
    const btBroadphaseProxy* proxy = body.GetBulletBody()->getBroadphaseHandle();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->m_collisionFilterGroup, 0x0008);
    // The proxy holds the mask as an int, so 0xFFFF reads back as 65535; a signed 16-bit field
    // would give -1.
    EXPECT_EQ(proxy->m_collisionFilterMask, static_cast<int>(0xFFFF));

    // Kept and applied, then changed once more without keeping: the first pair comes back.
    body.SetCollisionFilter(0x0200, 0x0106, true, true);
    EXPECT_EQ(proxy->m_collisionFilterGroup, 0x0200);
    EXPECT_EQ(proxy->m_collisionFilterMask, 0x0106);
    // The third argument sends the pair to the proxy, the fourth keeps the pair in force before
    // the call. With false here, 0x0008 and 0xFFFF stay the kept pair instead of being replaced by
    // 0x0200 and 0x0106.
    body.SetCollisionFilter(0x0200, 0x0001, true, false);
    // Stored only: the proxy keeps what it had.
    body.SetCollisionFilter(0x0400, 0x0001, false, false);
    EXPECT_EQ(body.GetGroup(), 0x0400);
    EXPECT_EQ(proxy->m_collisionFilterGroup, 0x0200);
    // Wrapper and proxy disagree by now (group 0x0400 against 0x0200); restoring brings both back
    // to 0x0008.
    body.RestoreCollisionFilter();
    EXPECT_EQ(body.GetGroup(), 0x0008);
    EXPECT_EQ(body.GetMask(), 0xFFFF);
    EXPECT_EQ(proxy->m_collisionFilterGroup, 0x0008);
    EXPECT_EQ(proxy->m_collisionFilterMask, static_cast<int>(0xFFFF));

    body.RemoveFromWorld();
    body.RemoveFromWorld();
    EXPECT_EQ(ObjectsInWorld(), 0);
}

TEST_F(RigidBodyTest, ABoxDroppedOntoAMeshComesToRest) {
    // Bullet's mesh shape only points to this triangle data, so it is declared before the body and
    // outlives it.
    btTriangleMesh groundMesh;
    groundMesh.addTriangle({-10, -10, 0}, {10, -10, 0}, {10, 10, 0});
    groundMesh.addTriangle({-10, -10, 0}, {10, 10, 0}, {-10, 10, 0});
    CRigidBody ground;
    // Mass 0 makes the body static. The ground's group 0x0002 and the box's default group each
    // pass the other's mask 0xFFFF, so the two collide.
    ground.Create(std::make_unique<btBvhTriangleMeshShape>(&groundMesh, true), 0.0f, 0.9f, {}, quaternion(), nullptr,
                  0x0002, 0xFFFF);
    ground.AddToWorld();
    CRigidBody box;
    box.CreateWithShape(CRigidBody::SHAPE_BOX, 1.0f, 0.9f, {0.0f, 0.0f, 2.5f}, quaternion(),
                        Parameters({0.5f, 0.5f, 0.5f}, 0.0f, 0.0f), nullptr, CRigidBody::kDefaultGroup,
                        CRigidBody::kDefaultMask);
    box.AddToWorld();
    // Each call advances exactly one fixed step, 2 s in all. The box's underside starts 2.0 above
    // the ground and lands after about 0.64 s, some 38 steps, which leaves the rest for settling.
    for (int step = 0; step < 120; ++step) {
        m_physics.GetDynamicsWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    }
    // At rest the centre is one half extent above the ground.
    EXPECT_NEAR(box.GetPosition().Z, 0.5f, 0.05f);
    EXPECT_NEAR(box.GetLinearVelocity().getLength(), 0.0f, 0.05f);
}

TEST_F(RigidBodyTest, GoesBackToItsStoredTransformAndKeepsItsOwnGravity) {
    // A quarter turn about Z: sine and cosine of 45 degrees.
    const quaternion turned(0.0f, 0.0f, 0.70710678f, 0.70710678f);
    CRigidBody body;
    body.CreateWithShape(CRigidBody::SHAPE_BOX, 1.0f, 0.5f, {1.0f, 2.0f, 3.0f}, turned,
                         Parameters({0.5f, 0.5f, 0.5f}, 0.0f, 0.0f), nullptr, 1, 0xFFFF);
    EXPECT_FLOAT_EQ(body.GetBulletBody()->getAngularDamping(), 0.6f);
    EXPECT_FLOAT_EQ(body.GetBulletBody()->getLinearDamping(), 0.0f);
    body.AddToWorld();
    // Set after joining, because Bullet gives a body the world's gravity when it is added.
    body.SetGravity({0.0f, 0.0f, 0.0f}); // floats, whatever the world's gravity
    body.SetPosition({5.0f, 5.0f, 5.0f});
    body.SetRotation(quaternion());
    body.SetLinearVelocity({0.0f, 1.0f, 0.0f});
    m_physics.GetDynamicsWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    // One step at speed 1 moves it 1/60, with no linear damping to slow it. Under the world's
    // gravity, Z would drop by about 0.0027 in that step, well outside the tolerance.
    EXPECT_NEAR(body.GetPosition().Y, 5.0f + 1.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(body.GetPosition().Z, 5.0f, 1e-4f);

    // Setting position and rotation left the stored transform alone, so the creation values
    // return; the velocity is cleared too.
    body.ResetToStoredTransform();
    EXPECT_EQ(body.GetPosition(), vector3df(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(body.GetRotation().Z, turned.Z, 1e-5f);
    EXPECT_NEAR(body.GetRotation().W, turned.W, 1e-5f);
    EXPECT_EQ(body.GetLinearVelocity(), vector3df());
}

TEST_F(RigidBodyTest, ALimbIsHeavyWhileItDoesNotSimulate) {
    CBodyPart part(3, nullptr);
    part.Create(5.0f, 0.2f, 0.6f, {1.0f, 0.0f, 0.0f}, quaternion(), 0x0010, 0x00FF);
    btRigidBody* body = part.GetBulletBody();
    // The creation place is kept, not taken.
    EXPECT_EQ(FromBullet(body->getWorldTransform().getOrigin()), vector3df());
    // Both directions are covered: from heavy to the limb's own mass and back to heavy.
    for (const bool simulating : {false, true, false}) {
        SCOPED_TRACE(simulating);
        part.SetSimulating(simulating);
        const float mass = simulating ? 5.0f : CBodyPart::kHeavyMass;
        btVector3 inertia;
        // A separate capsule of the limb's size gives the expected inertia, which has to change
        // along with the mass. X and Z are equal by symmetry about the long Y axis, so checking X
        // and Y is enough.
        btCapsuleShape(0.2f, 0.6f).calculateLocalInertia(mass, inertia);
        EXPECT_FLOAT_EQ(body->getInvMass(), 1.0f / mass);
        EXPECT_FLOAT_EQ(body->getInvInertiaDiagLocal().x(), 1.0f / inertia.x());
        EXPECT_FLOAT_EQ(body->getInvInertiaDiagLocal().y(), 1.0f / inertia.y());
        EXPECT_EQ(part.IsSimulating(), simulating);
    }
    EXPECT_FLOAT_EQ(part.GetRadius(), 0.2f);
    EXPECT_FLOAT_EQ(part.GetDamageFactor(), 1.0f);

    // Its filter goes to the broadphase only; it joins again with the pair of its creation.
    part.AddToWorld();
    part.AddToWorld();
    EXPECT_EQ(ObjectsInWorld(), 1);
    part.SetCollisionFilter(0x0001, 0x0002);
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, 0x0001);
    EXPECT_EQ(part.GetGroup(), 0x0010);
    part.RemoveFromWorld();
    part.AddToWorld();
    // Fetched anew, since leaving the world destroyed the earlier proxy.
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, 0x0010);
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterMask, 0x00FF);

    // The stored position moves with SetPosition and follows the body on UpdatePosition.
    part.SetPosition({0.0f, 0.0f, 4.0f});
    EXPECT_EQ(part.GetPosition(), vector3df(0.0f, 0.0f, 4.0f));
    // Moves only Bullet's transform, as a simulation step would, behind the limb's back.
    body->getWorldTransform().setOrigin({0.0f, 1.0f, 4.0f});
    EXPECT_EQ(part.GetPosition(), vector3df(0.0f, 0.0f, 4.0f));
    part.UpdatePosition();
    EXPECT_EQ(part.GetPosition(), vector3df(0.0f, 1.0f, 4.0f));
}

} // namespace
