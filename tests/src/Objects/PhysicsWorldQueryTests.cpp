// The physics world's queries over level meshes and hit bodies: long rays cut into segments, the surface type of
// a hit (a mesh triangle's, else the hit body's group's), shoot-through triangles under the weapons' masks, the
// two outputs of the closest ray, the sliding sphere and the sliding capsule without an obstacle.
#include "Level/CCollisionObject.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/Records/CComponentCollision.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/PhysicsQueryCallbacks.h"
#include "Player/THitRecord.h"

#include "ComponentWorldFixture.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using vantor::core::vector3df;

constexpr uint16_t kShotGroup = 0x0401;
constexpr uint16_t kShotMask = 0x7EF7;
constexpr uint16_t kShotThroughGlassMask = 0x76F7;
constexpr uint16_t kWallGroup = 0x0002;

// Stands for the player's mech behaviour: only its type id and enabled flag matter to a hit's surface type.
class MechStandIn : public IComponent {
public:
    using IComponent::IComponent;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return 52; }
};

// A raw static Bullet object of the level's wall group whose user record names a game object.
class RawWall {
public:
    RawWall(btCollisionWorld& world, std::unique_ptr<btCollisionShape> shape, const btTransform& place,
            CGameObject* owner)
        : m_world(world), m_shape(std::move(shape)) {
        m_user.pointer = owner;
        m_object.setCollisionShape(m_shape.get());
        m_object.setWorldTransform(place);
        m_object.setUserPointer(&m_user);
        m_world.addCollisionObject(&m_object, kWallGroup, 0xFFFF);
    }
    ~RawWall() { m_world.removeCollisionObject(&m_object); }

private:
    btCollisionWorld& m_world;
    std::unique_ptr<btCollisionShape> m_shape;
    SPhysicsUserData m_user;
    btCollisionObject m_object;
};

class PhysicsWorldQueryTest : public tests::ComponentWorldTest {
protected:
    CGameObject& MakeFloor(const std::string& name, float z, int8_t surface) {
        WriteData(name + ".col", WriteCollisionMesh({MakeFloorGroup("", 50.0f, z, surface)}));
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = (name + ".bdae").c_str();
        record.isStatic = true;
        CGameObject& object = MakeObject();
        AddComponent<CCollisionComponent>(object, COMPONENT_COLLISION, &record);
        object.Init(nullptr);
        object.LoadSceneNode();
        return object;
    }
    // A hit body of the group at the point, in the world.
    CPhysicsCollisionBody& MakeBody(CGameObject& owner, uint16_t group, const vector3df& at) {
        bodies.push_back(std::make_unique<CPhysicsCollisionBody>(&owner, CPhysicsCollisionBody::KIND_SPHERE, 0.5f, 0.0f,
                                                                 group, 0x0400));
        CPhysicsCollisionBody& body = *bodies.back();
        body.SetOffset(at - owner.GetPosition(), {});
        body.UpdateTransform();
        body.AddToWorld(physics);
        return body;
    }
    void TearDown() override {
        walls.clear();
        bodies.clear();
        ComponentWorldTest::TearDown();
    }
    void AddBoxWall(CGameObject* owner, const btTransform& place, const btVector3& halfExtents) {
        walls.push_back(std::make_unique<RawWall>(*physics.GetCollisionWorld(),
                                                  std::make_unique<btBoxShape>(halfExtents), place, owner));
    }
    void AddPlaneWall(CGameObject* owner, const btVector3& normal) {
        walls.push_back(std::make_unique<RawWall>(*physics.GetCollisionWorld(),
                                                  std::make_unique<btStaticPlaneShape>(normal, 0.0f),
                                                  btTransform::getIdentity(), owner));
    }

    std::vector<std::unique_ptr<CPhysicsCollisionBody>> bodies;
    std::vector<std::unique_ptr<RawWall>> walls;
};

TEST_F(PhysicsWorldQueryTest, LongRaysAreCutIntoSegmentsTestedInOrderUntilOneHits) {
    CGameObject& wallOwner = MakeObject();
    const struct {
        float length;
        std::optional<float> wallAt;
        int segments;
    } cases[] = {
        {10.0f, std::nullopt, 1},   {100.0f, std::nullopt, 1}, {200.0f, std::nullopt, 3},
        {1000.0f, std::nullopt, 8}, {200.0f, 100.0f, 2},       {200.0f, 20.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " wall " << c.wallAt.value_or(-1.0f));
        walls.clear();
        if (c.wallAt) {
            AddBoxWall(&wallOwner, btTransform(btQuaternion::getIdentity(), btVector3(*c.wallAt, 0, 0)),
                       btVector3(0.5f, 5, 5));
        }
        vector3df point;
        vector3df normal;
        EXPECT_EQ(physics.RayTest({0, 0, 0}, {c.length, 0, 0}, point, normal, 1, 0xFFFF), c.wallAt.has_value());
        EXPECT_EQ(physics.GetLastRaySegments(), c.segments);
        if (c.wallAt) {
            EXPECT_NEAR(point.X, *c.wallAt - 0.5f, 1e-3f);
            EXPECT_EQ(physics.GetLastHitObject(), &wallOwner);
        }
    }
}

// A long ray's segments ask the broad phase once for the whole ray: every ray still answers what the world's
// own ray test of each segment in turn answers (hit, point, normal, object, segments tested), through boxes
// near segment ends, a floor mesh, hit bodies the mask lets through or not, and rays starting inside a box.
TEST_F(PhysicsWorldQueryTest, LongRaysAnswerAsTheWorldsRayTestOfEachSegmentInTurn) {
    MakeFloor("floor", -1.0f, 3);
    std::vector<CGameObject*> owners;
    const float wallsAt[] = {64.0f, 125.0f, 250.0f, 380.0f, 700.0f};
    for (const float x : wallsAt) {
        owners.push_back(&MakeObject());
        AddBoxWall(owners.back(), btTransform(btQuaternion::getIdentity(), btVector3(x, 0, 2)), btVector3(0.5f, 3, 3));
    }
    CGameObject& bodyOwner = MakeObject();
    MakeBody(bodyOwner, 0x0400, {500.0f, 0.0f, 2.0f});
    MakeBody(bodyOwner, 0x0001, {600.0f, 0.0f, 2.0f});
    const struct {
        vector3df from;
        vector3df to;
        uint16_t mask;
    } cases[] = {
        {{0, 0, 2}, {1000, 0, 2}, 0xFFFF},      {{0, 0, 2}, {1000, 0, 2}, 0x0400},
        {{126, 0, 2}, {1000, 0, 2}, 0xFFFF},    {{126, 0, 2}, {1000, 0, 2}, 0x0401},
        {{0, 4, 2}, {1000, 4, 2}, 0xFFFF},      {{0, 2.9f, 4.9f}, {800, 2.9f, 4.9f}, 0xFFFF},
        {{125, 0, 2}, {900, 0, 2}, 0xFFFF},     {{0, 0, 40}, {900, 0, -20}, 0xFFFF},
        {{0, 30, 30}, {300, -30, -30}, 0xFFFF}, {{999, 0, 2}, {0, 0, 2}, 0xFFFF},
        {{0, 0, 0}, {0, 0, 300}, 0xFFFF},       {{-500, -500, 5}, {500, 500, -5}, 0x0002},
        {{-45, 0, 10}, {400, 0, -90}, 0xFFFF},  {{-600, 0, 30}, {600, 0, -30}, 0xFFFF},
        {{-600, 0, 30}, {600, 0, -30}, 0x0400},
    };
    btCollisionWorld& world = *physics.GetCollisionWorld();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.X << "," << c.from.Y << "," << c.from.Z << " to " << c.to.X << ","
                                        << c.to.Y << "," << c.to.Z << " mask " << c.mask);
        const btVector3 start(c.from.X, c.from.Y, c.from.Z);
        const btVector3 end(c.to.X, c.to.Y, c.to.Z);
        const float length = (end - start).length();
        const int segments = length > 64.0f ? std::clamp(static_cast<int>(std::floor(length / 64.0f)), 1, 8) : 1;
        std::optional<btVector3> expectedPoint;
        btVector3 expectedNormal;
        const btCollisionObject* expectedObject = nullptr;
        int expectedSegments = 0;
        for (int segment = 0; segment < segments && !expectedPoint; ++segment) {
            const btVector3 a = start.lerp(end, btScalar(segment) / btScalar(segments));
            const btVector3 b = start.lerp(end, btScalar(segment + 1) / btScalar(segments));
            CClosestRayResultCallback callback(a, b, 1, c.mask);
            callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
            world.rayTest(a, b, callback);
            ++expectedSegments;
            if (callback.hasHit()) {
                expectedPoint = callback.m_hitPointWorld;
                expectedNormal = callback.m_hitNormalWorld;
                expectedObject = callback.m_collisionObject;
            }
        }
        vector3df point;
        vector3df normal;
        ASSERT_EQ(physics.RayTest(c.from, c.to, point, normal, 1, c.mask), expectedPoint.has_value());
        EXPECT_EQ(physics.GetLastRaySegments(), expectedSegments);
        if (expectedPoint) {
            EXPECT_EQ(point, vector3df(expectedPoint->x(), expectedPoint->y(), expectedPoint->z()));
            EXPECT_EQ(normal, vector3df(expectedNormal.x(), expectedNormal.y(), expectedNormal.z()));
            EXPECT_EQ(physics.GetLastHitObject(),
                      GetGameObjectOfCollider(static_cast<const SPhysicsUserData*>(expectedObject->getUserPointer())));
        }
    }
}

TEST_F(PhysicsWorldQueryTest, AHitsSurfaceTypeIsTheTrianglesOrTheHitBodysGroups) {
    MakeFloor("props/floor", 0.0f, 5);
    CGameObject& owner = MakeObject();
    auto* mech = new MechStandIn(&owner);
    owner.AddComponent(mech);
    const struct {
        uint16_t group; // 0: no body, the floor is hit
        bool inMech;
        int32_t material;
    } cases[] = {
        {0, false, 5},       {0x0010, false, 21}, {0x0010, true, 30},  {0x0040, false, 22},
        {0x0140, false, 23}, {0x0080, false, -1}, {0x0001, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.group << (c.inMech ? " in a mech" : ""));
        bodies.clear();
        if (c.group != 0) {
            MakeBody(owner, c.group, {0, 0, 5});
        }
        mech->SetEnabled(c.inMech);
        vector3df point;
        vector3df normal;
        ASSERT_TRUE(physics.RayTest({0, 0, 10}, {0, 0, -10}, point, normal, kShotGroup, kShotMask));
        EXPECT_EQ(physics.GetLastHitMaterial(), c.material);
        EXPECT_EQ(physics.GetLastHitObject() == &owner, c.group != 0);

        // A sphere swept down finds the same.
        float fraction = 0.0f;
        CGameObject* hit = nullptr;
        ASSERT_TRUE(physics.SphereSweepTest(0.1f, {0, 0, 10}, {0, 0, -10}, point, normal, fraction, hit, kShotGroup,
                                            kShotMask));
        EXPECT_EQ(physics.GetLastHitMaterial(), c.material);
    }
}

TEST_F(PhysicsWorldQueryTest, WeaponMasksPassOrStopOnShootThroughTriangles) {
    MakeFloor("props/floor", 0.0f, 3);
    MakeFloor("props/glass", 2.0f, 19);
    const struct {
        uint16_t mask;
        float z;
        int32_t material;
    } cases[] = {{kShotThroughGlassMask, 0.0f, 3}, {kShotMask, 2.0f, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mask);
        vector3df point;
        vector3df normal;
        ASSERT_TRUE(physics.RayTest({1, 1, 10}, {1, 1, -10}, point, normal, kShotGroup, c.mask));
        EXPECT_NEAR(point.Z, c.z, 1e-4f);
        EXPECT_EQ(physics.GetLastHitMaterial(), c.material);
    }
}

TEST_F(PhysicsWorldQueryTest, TheClosestRayFillsARecordOrThePointAndNormal) {
    CGameObject& floor = MakeFloor("props/floor", 0.0f, 3);
    CGameObject& owner = MakeObject();
    MakeBody(owner, 0x0040, {0, 0, 5});
    const vector3df untouched(7, 7, 7);

    // With a record: object and point in it, the point and normal outputs left alone.
    THitRecord record;
    vector3df point = untouched;
    vector3df normal = untouched;
    ASSERT_TRUE(physics.RayTestClosest({0, 0, 10}, {0, 0, -10}, &point, &normal, &record, kShotGroup, kShotMask));
    EXPECT_EQ(record.object, &owner);
    EXPECT_NEAR(record.point.Z, 5.5f, 1e-3f);
    EXPECT_EQ(point, untouched);
    EXPECT_EQ(normal, untouched);
    EXPECT_EQ(record.distanceSq, THitRecord().distanceSq) << "the record's second word is not written";

    // Without one: point and normal.
    ASSERT_TRUE(physics.RayTestClosest({0, 0, 10}, {0, 0, -10}, &point, &normal, nullptr, kShotGroup, kShotMask));
    EXPECT_NEAR(point.Z, 5.5f, 1e-3f);
    EXPECT_NEAR(normal.Z, 1.0f, 1e-4f);

    // RayTestHit: the record only; a miss leaves it with no object.
    THitRecord hit;
    ASSERT_TRUE(physics.RayTestHit({3, 3, 10}, {3, 3, -10}, hit, kShotGroup, kShotMask));
    EXPECT_EQ(hit.object, &floor) << "a mesh answers with its collision component's owner";
    EXPECT_NEAR(hit.point.Z, 0.0f, 1e-4f);
    hit.object = &owner;
    EXPECT_FALSE(physics.RayTestHit({3, 3, 10}, {3, 3, 5}, hit, kShotGroup, kShotMask));
    EXPECT_EQ(hit.object, nullptr);
}

TEST_F(PhysicsWorldQueryTest, ASlidingSphereBacksOffWhatItMeetsAndSlidesAlongIt) {
    CGameObject& wallOwner = MakeObject();
    constexpr float kRadius = 0.5f;
    constexpr float kBackOff = 0.01f;
    // Sweeps stop where Bullet lets them sink this deep into what they meet; the back-off starts from there.
    const float sunk = physics.GetDynamicsWorld()->getDispatchInfo().m_allowedCcdPenetration;
    const float offWall = kRadius + kBackOff - sunk;

    // A wall along the line y = x, met at 45 degrees: the sphere ends on the motion's end projected onto the plane
    // where the hit left it, 0.01 off the surface it reached.
    const btVector3 n = btVector3(-1, 1, 0).normalized();
    AddPlaneWall(&wallOwner, n);
    vector3df end;
    vector3df firstNormal;
    CGameObject* firstObject = nullptr;
    const vector3df from(-5, 3, 0);
    const vector3df to(5, 3, 0);
    ASSERT_TRUE(physics.SphereSweepSlide(kRadius, from, to, end, firstNormal, firstObject, 1, 0xFFFF));
    const vector3df normal(n.x(), n.y(), n.z());
    EXPECT_NEAR(normal.dotProduct(end), offWall, 2e-3f) << "on the wall's plane, 0.01 off where it stopped";
    const vector3df expected = to - normal * (normal.dotProduct(to) - normal.dotProduct(end));
    EXPECT_NEAR(end.X, expected.X, 2e-3f);
    EXPECT_NEAR(end.Y, expected.Y, 2e-3f);
    EXPECT_NEAR(firstNormal.X, normal.X, 1e-3f);
    EXPECT_NEAR(firstNormal.Y, normal.Y, 1e-3f);
    EXPECT_EQ(firstObject, &wallOwner);

    // Nothing in the way: the end, and false, with the first hit's outputs not written.
    firstObject = nullptr;
    EXPECT_FALSE(physics.SphereSweepSlide(kRadius, {-5, -3, 0}, {-7, -3, 0}, end, firstNormal, firstObject, 1, 0xFFFF));
    EXPECT_EQ(end, vector3df(-7, -3, 0));
    EXPECT_EQ(firstObject, nullptr);

    // A wedge narrower than the sphere, swept into its point: every sweep meets a wall; the fifth hit leaves the
    // sphere 0.01 off the wall it met, where it ends, and no deeper in the other than a sweep may sink.
    walls.clear();
    const float angle = 20.0f * 3.14159265f / 180.0f;
    const btVector3 upper(-std::sin(angle), -std::cos(angle), 0);
    const btVector3 lower(-std::sin(angle), std::cos(angle), 0);
    CGameObject& upperOwner = MakeObject();
    CGameObject& lowerOwner = MakeObject();
    AddPlaneWall(&upperOwner, upper);
    AddPlaneWall(&lowerOwner, lower);
    firstObject = nullptr;
    ASSERT_TRUE(
        physics.SphereSweepSlide(kRadius, {-10, 0.3f, 0}, {0, 0.3f, 0}, end, firstNormal, firstObject, 1, 0xFFFF));
    EXPECT_EQ(firstObject, &upperOwner) << "the first wall met";
    const btVector3 at(end.X, end.Y, end.Z);
    const float toUpper = upper.dot(at);
    const float toLower = lower.dot(at);
    EXPECT_GT(toUpper, kRadius - sunk - kBackOff);
    EXPECT_GT(toLower, kRadius - sunk - kBackOff);
    EXPECT_TRUE(std::abs(toUpper - offWall) < 2e-3f || std::abs(toLower - offWall) < 2e-3f)
        << toUpper << " " << toLower;
    EXPECT_LT(end.X, -1.0f) << "short of the motion's end";
}

TEST_F(PhysicsWorldQueryTest, ASlidingCapsuleWithNothingInTheWayCompletesItsMotion) {
    vector3df end;
    float distance = -1.0f;
    vector3df lastPoint;
    vector3df lastNormal(1, 2, 3);
    std::vector<CGameObject*> touched;
    EXPECT_TRUE(physics.ConvexSweepCollect(0.3f, 1.0f, {0, 0, 5}, {3, 4, 0}, end, distance, lastPoint, lastNormal,
                                           touched, 0xE001, 0xF926, 4, 0.004f));
    EXPECT_EQ(end, vector3df(3, 4, 5));
    EXPECT_NEAR(distance, 5.0f, 1e-5f);
    EXPECT_EQ(lastNormal, vector3df(0, 0, 0));
    EXPECT_TRUE(touched.empty());
}

} // namespace
