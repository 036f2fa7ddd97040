// The hit bodies of targetable characters: their surface distance, view-volume and capsule tests, the filter with
// its saved pair, and the marker behaviour of the physics collision type.
#include "Math/CapsuleTests.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentPhysicsCollision.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Physics/CPhysicsCollisionComponent.h"

#include "ComponentWorldFixture.h"
#include "Data/CDataStream.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using vantor::core::vector3df;

using Body = CPhysicsCollisionBody;

class PhysicsCollisionBodyTest : public tests::ComponentWorldTest {
protected:
    // A body of the kind at the owner's position (the origin), standing along z.
    std::unique_ptr<Body> MakeBody(Body::EKind kind, float radius, float height) {
        auto body = std::make_unique<Body>(&MakeObject(), kind, radius, height, 0x0001, 0x0400);
        body->UpdateTransform();
        return body;
    }
};

TEST_F(PhysicsCollisionBodyTest, SurfaceDistanceIsFromTheCentreOrTheCoreSegment) {
    const struct {
        Body::EKind kind;
        vector3df point;
        float distance;
    } cases[] = {
        {Body::KIND_CAPSULE, {0.5f, 0, 0}, 0.2f},    // beside the centre
        {Body::KIND_CAPSULE, {0, 0.5f, 0.4f}, 0.2f}, // beside the axis, off the centre
        {Body::KIND_CAPSULE, {0, 0, 1.0f}, 0.2f},    // beyond the top end of the segment (0.5)
        {Body::KIND_CAPSULE, {0, 0, 0}, -0.3f},      // inside
        {Body::KIND_SPHERE, {0, 2, 0}, 1.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.point.X << " " << c.point.Y << " " << c.point.Z);
        EXPECT_NEAR(MakeBody(c.kind, 0.3f, 1.0f)->DistanceToSurface(c.point), c.distance, 1e-5f);
    }
}

TEST_F(PhysicsCollisionBodyTest, ABodyIsInTheViewUnlessItsBoundingSphereLiesWhollyOutsideAPlane) {
    // Five planes far from the origin, and one with the origin 1.0 outside it.
    SViewVolume volume;
    for (SPlane& plane : volume.planes) {
        plane.normal = {0, 0, 1};
        plane.distance = -100.0f;
    }
    volume.planes[2].normal = {1, 0, 0};
    volume.planes[2].distance = 1.0f; // the origin is 1.0 beyond this plane
    const struct {
        Body::EKind kind;
        float radius;
        float height;
        bool inside;
    } cases[] = {
        {Body::KIND_SPHERE, 1.2f, 0.0f, true},  // reaches back over the plane
        {Body::KIND_SPHERE, 0.8f, 0.0f, false}, // wholly outside
        {Body::KIND_CAPSULE, 0.3f, 1.6f, true}, // half length 0.8 + 0.3
        {Body::KIND_CAPSULE, 0.3f, 1.2f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " r " << c.radius << " h " << c.height);
        std::unique_ptr<Body> body = MakeBody(c.kind, c.radius, c.height);
        vector3df centre(9, 9, 9);
        EXPECT_EQ(body->IsInFrustum(volume, centre), c.inside);
        EXPECT_EQ(centre, c.inside ? vector3df(0, 0, 0) : vector3df(9, 9, 9));
    }
}

TEST_F(PhysicsCollisionBodyTest, CapsuleHitsMeetTheBodyInflatedByTwoHundredths) {
    const struct {
        Body::EKind kind;
        float gap; // between the query capsule's surface and the body's
        bool hit;
    } cases[] = {
        {Body::KIND_CAPSULE, 0.015f, true},
        {Body::KIND_CAPSULE, 0.025f, false},
        {Body::KIND_SPHERE, 0.015f, true},
        {Body::KIND_SPHERE, 0.025f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " gap " << c.gap);
        std::unique_ptr<Body> body = MakeBody(c.kind, 0.3f, 1.0f);
        // A query capsule of radius 0.1 standing parallel to the body, beside its centre.
        const float x = 0.3f + 0.1f + c.gap;
        const SCapsule query{{x, 0, -0.5f}, {x, 0, 0.5f}, 0.1f};
        vector3df point;
        vector3df contact;
        EXPECT_EQ(body->HitTestCapsule(query, point, contact), c.hit);
        if (c.hit) {
            EXPECT_NEAR(point.X, x, 1e-5f) << "the point lies on the query's segment";
        }
    }
}

TEST_F(PhysicsCollisionBodyTest, SavedFiltersKeepTheValuesFromBeforeTheLastChangeOfEach) {
    std::unique_ptr<Body> body = MakeBody(Body::KIND_SPHERE, 0.5f, 0.0f);
    body->AddToWorld(physics);
    body->SetCollisionFilter(0x0010, 0x0020, true);
    body->SetCollisionFilter(0x0030, 0x0040, true);
    const btBroadphaseProxy* proxy = body->GetBulletObject()->getBroadphaseHandle();
    EXPECT_EQ(proxy->m_collisionFilterGroup, 0x0030);
    EXPECT_EQ(proxy->m_collisionFilterMask, 0x0040);
    body->RestoreCollisionFilter();
    EXPECT_EQ(body->GetGroup(), 0x0010);
    EXPECT_EQ(body->GetMask(), 0x0020);
    EXPECT_EQ(proxy->m_collisionFilterGroup, 0x0010);
    EXPECT_EQ(proxy->m_collisionFilterMask, 0x0020);

    // A value that does not change keeps what was saved for it; without save nothing is kept.
    body->SetCollisionFilter(0x0050, 0x0020, true);
    body->SetCollisionFilter(0x0060, 0x0070, false);
    body->RestoreCollisionFilter();
    EXPECT_EQ(body->GetGroup(), 0x0010);
    EXPECT_EQ(body->GetMask(), 0x0020);
}

TEST_F(PhysicsCollisionBodyTest, ThePhysicsCollisionBehaviourReadsItsFlagOrKeepsTheTemplates) {
    CComponentPhysicsCollision& templateData = Keep(CComponentPhysicsCollision{});
    templateData.flag = true;
    CGameObject& object = MakeObject();
    auto* component = static_cast<CPhysicsCollisionComponent*>(
        CreateComponent(CPhysicsCollisionComponent::kTypeId, &object, &templateData));
    ASSERT_NE(component, nullptr);
    object.AddComponent(component);
    EXPECT_EQ(component->GetTypeId(), 144);
    component->CreateData(nullptr);
    EXPECT_EQ(component->GetData(), &templateData);
    EXPECT_TRUE(component->GetFlag());

    const struct {
        char byte;
        bool flag;
    } cases[] = {{2, true}, {1, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        CPhysicsCollisionComponent own(&object);
        own.SetData(&templateData);
        char bytes[1] = {c.byte};
        CDataStream stream(bytes, 1, false);
        own.CreateData(&stream);
        EXPECT_NE(own.GetData(), &templateData);
        EXPECT_EQ(own.GetFlag(), c.flag);
    }
}

} // namespace
