// The per-frame motion of a walking agent: turns the short way and timed turns, steering along a path to its
// arrival plane, root motion on the mesh, freely and along the path on stacked floors, and avoidance of the
// other active enemies.
#include "Navigation/GroundNavigationComponent.h"

#include "AI/CAIController.h"
#include "AI/CActorsCollisionComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Navigation/CNavMesh.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentGroundNavigation.h"

#include "NavMeshShapes.h"
#include "StaticWorld.h"
#include "tests/support/MathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;
using vesk::test::expectNear;

constexpr int kFrameMs = 33;

// Counts the stops (message 5) it hears.
class StopCounter : public IComponent {
public:
    StopCounter() : IComponent(nullptr) {}
    void Update(int) override {}
    int32_t GetTypeId() const override { return 95; }
    void OnMessage(int message, void*) override { stops += message == GroundNavigationComponent::kMessageStopped; }
    int stops = 0;
};

class GroundNavigationMotionTest : public tests::StaticWorld<tests::ComponentWorldTest> {
protected:
    void SetUp() override {
        StaticWorld::SetUp();
        zone.SetId(4);
        level.GetZoneManager()->AddZone(&zone);
        zone.SetNavMesh(navshapes::Resolved(navshapes::LCorridor()));
        data.rootMotionScale = 1.0f;
        data.cornerBend = 1.0f;
        data.acceleration = 20.0f;
        data.blockedAcceleration = 5.0f;
        data.turnSpeed = 90.0f;
        data.arrivalDistance = 0.5f;
        data.blockRadius = 0.2f;
        data.avoidRadius = 0.5f;
        data.avoidGain = 1.0f;
        data.avoidBias = 0.5f;
        data.lookAhead = 3.0f;
        capsule.radiusScale = 0.5f;
        capsule.heightScale = 2.0f;
        ai = std::make_unique<CAIController>();
    }
    void TearDown() override {
        for (auto& object : objects) {
            object->SetZone(nullptr);
        }
        ai.reset();
        StaticWorld::TearDown();
    }

    GroundNavigationComponent& Agent(const vector3df& position, float yaw = 0.0f) {
        CGameObject& object = MakeObject(7);
        object.SetZone(&zone);
        object.SetPosition(position);
        object.SetRotation(0, 0, yaw);
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule);
        auto* navigation = AddComponent<GroundNavigationComponent>(object, COMPONENT_GROUND_NAVIGATION, &data);
        object.Init(&zone);
        object.SetActive(true);
        object.LoadSceneNode();
        navigation->AddListener(&stops);
        return *navigation;
    }
    // A root-motion record of one frame: local translation and direction, and the rotation.
    static SRootMotionInfo Motion(const vector3df& translation, const vector3df& direction = {},
                                  const quaternion& rotation = {}, int32_t elapsedMs = kFrameMs) {
        return SRootMotionInfo{elapsedMs, translation, rotation, direction};
    }

    CZone& zone = *new CZone;
    CComponentGroundNavigation data;
    CComponentActorsCollision capsule;
    std::unique_ptr<CAIController> ai;
    StopCounter stops;
};

TEST_F(GroundNavigationMotionTest, EulerTurnsTakeTheShortWayAndTimedTurnsEndOnTheTarget) {
    struct Case {
        float from;
        float to;
        // The signed turn the short way, in degrees
        float turn;
    };
    for (const Case c : {Case{170, -170, 20}, Case{0, 350, -10}, Case{-90, 90, 180}, Case{10, 10 + 3 * 360, 0}}) {
        SCOPED_TRACE(c.to);
        GroundNavigationComponent& navigation = Agent({5, 5, 0}, c.from);
        CGameObject& owner = *navigation.GetOwner();
        navigation.SetTargetFacing({-std::sin(c.to * 3.14159265f / 180.0f), std::cos(c.to * 3.14159265f / 180.0f), 0},
                                   0);
        ASSERT_EQ(navigation.GetFacingState(), GroundNavigationComponent::kFacingEuler);
        // 90 degrees a second: 9 in the first 100 ms, the way it turns.
        navigation.Update(100);
        const float step = std::remainder(owner.GetRotation().Z - c.from, 360.0f);
        EXPECT_NEAR(step, c.turn == 0 ? 0.0f : std::copysign(std::min(9.0f, std::fabs(c.turn)), c.turn), 1e-3f);
        for (int i = 0; i < 30 && navigation.GetFacingState() != GroundNavigationComponent::kFacingIdle; ++i) {
            navigation.Update(100);
        }
        EXPECT_EQ(navigation.GetFacingState(), GroundNavigationComponent::kFacingIdle);
        EXPECT_NEAR(std::remainder(owner.GetRotation().Z - c.to, 360.0f), 0.0f, 1e-3f);
    }

    // Over 300 ms in three frames: exactly the target at the end, part of the way before.
    GroundNavigationComponent& timed = Agent({5, 5, 0}, 0);
    CGameObject& owner = *timed.GetOwner();
    timed.SetTargetFacing({1, 0, 0}, 300);
    timed.Update(100);
    EXPECT_GT(owner.GetForwardAxis().X, 0.2f);
    EXPECT_GT(owner.GetForwardAxis().Y, 0.2f);
    timed.Update(100);
    timed.Update(100);
    EXPECT_EQ(timed.GetFacingState(), GroundNavigationComponent::kFacingIdle);
    EXPECT_EQ(timed.GetFacingTimeLeft(), 0);
    expectNear(owner.GetForwardAxis(), {1, 0, 0});
    // Nothing to face: the rotation stays.
    timed.SetTargetFacing({}, 300);
    timed.Update(100);
    EXPECT_EQ(timed.GetFacingState(), GroundNavigationComponent::kFacingIdle);
    expectNear(owner.GetForwardAxis(), {1, 0, 0});
}

TEST_F(GroundNavigationMotionTest, SteeringLeadsRoundTheCornerToTheArrivalPlaneAndStopsOnce) {
    GroundNavigationComponent& navigation = Agent({1, 5, 0});
    CGameObject& owner = *navigation.GetOwner();
    navigation.SetMoveMode(0);
    ASSERT_TRUE(navigation.MoveTo({25, 28, 0}, &zone));
    navigation.StartMotion();
    // The agent's AI walks it along MoveDir at 5 units a second, over the mesh.
    float longest = 0.0f;
    int frames = 0;
    for (; frames < 600 && navigation.IsMoving(); ++frames) {
        navigation.Update(kFrameMs);
        longest = std::max(longest, navigation.GetMoveDir().getLength());
        vector3df position = owner.GetPosition();
        navigation.MoveOnMesh(position, position + navigation.GetMoveDir() * (5.0f * kFrameMs * 0.001f));
        owner.SetPosition(position);
        ASSERT_TRUE(navigation.IsOnNavMesh(position)) << frames;
    }
    EXPECT_FALSE(navigation.IsMoving());
    EXPECT_EQ(stops.stops, 1);
    EXPECT_LE(longest, 2.0f);
    // Stopped on the last leg, within the arrival distance of the plane through (25, 28).
    EXPECT_TRUE(navigation.IsArrivalPlaneSet());
    EXPECT_GT(owner.GetPosition().Y, 26.0f);
    EXPECT_LT(owner.GetPosition().Y, 28.0f);
    EXPECT_GT(owner.GetPosition().X, 20.0f);
    // Steering never moves or turns the owner itself.
    const vector3df still = owner.GetPosition();
    navigation.Update(kFrameMs);
    EXPECT_EQ(owner.GetPosition(), still);
    EXPECT_EQ(stops.stops, 1);
}

TEST_F(GroundNavigationMotionTest, RootMotionKeepsToTheMeshOnlyInMode2) {
    BuildWorld(60.0f, 5, {});
    struct Case {
        int32_t mode;
        vector3df expected;
    };
    // Two units south from (5, 1): the mesh's south wall is at y 0.
    for (const Case c : {Case{2, {5, 0, 0}}, Case{3, {5, -1, 0}}, Case{4, {3, 1, 0}}, Case{0, {5, 1, 0}},
                         Case{5, {5, 1, 0}}, Case{1, {5, 1, 0}}}) {
        SCOPED_TRACE(c.mode);
        GroundNavigationComponent& navigation = Agent({5, 1, 0});
        navigation.SetMoveMode(c.mode);
        // The reference frame of mode 4 faces east: the step back goes west.
        navigation.SetReferenceFrame(QuaternionFromEulerDegrees({0, 0, -90}));
        SRootMotionInfo motion = Motion({0, -2, 0});
        navigation.OnRootMotion(CAnimationComponent::kMessageRootMotion, &motion);
        expectNear(navigation.GetOwner()->GetPosition(), c.expected);
        navigation.GetOwner()->SetActive(false);
    }
}

TEST_F(GroundNavigationMotionTest, RootMotionAlongThePathKeepsEachAgentOnItsOwnFloor) {
    zone.SetNavMesh(navshapes::Resolved(navshapes::StackedFloors()));
    // The ground, and the upper floor's slab at height 10.
    BuildWorld(60.0f, 5, {{{-1, -1, 9.5f}, {21, 21, 10}}});
    for (const float floor : {0.0f, 10.0f}) {
        SCOPED_TRACE(floor);
        GroundNavigationComponent& navigation = Agent({2, 2, floor});
        CGameObject& owner = *navigation.GetOwner();
        ASSERT_TRUE(navigation.MoveTo({18, 14, floor}, &zone));
        navigation.StartMotion();
        navigation.SetMoveMode(1);
        for (int frame = 0; frame < 300 && navigation.IsMoving(); ++frame) {
            // A walk forward at 3 units a second, the direction along with it.
            SRootMotionInfo motion = Motion({0, 0.1f, 0}, {0, 3, 0});
            navigation.OnRootMotion(CAnimationComponent::kMessageRootMotion, &motion);
            ASSERT_NEAR(owner.GetPosition().Z, floor, 1e-3f) << frame;
        }
        EXPECT_FALSE(navigation.IsMoving());
        EXPECT_LT(owner.GetPosition().getDistanceFrom({18, 14, floor}), 1.5f);
        owner.SetActive(false);
    }
    EXPECT_EQ(stops.stops, 2);
}

TEST_F(GroundNavigationMotionTest, AnActorOnThePathDeflectsTheAgentAndOneBehindOrItselfDoesNot) {
    struct Case {
        const char* what;
        vector3df other;
        bool blocked;
        // The sign of the push across the path (0: no push)
        int side;
    };
    const Case cases[] = {
        {"just left of the path ahead", {6, 5.3f, 0}, true, -1},
        {"just right of the path ahead", {6, 4.7f, 0}, true, 1},
        {"behind", {-2, 5, 0}, false, 0},
        {"far ahead", {15, 5, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Facing east, walking east with its root motion.
        GroundNavigationComponent& navigation = Agent({2, 5, 0}, -90);
        ai->AddActiveEnemy(navigation.GetOwner());
        ASSERT_TRUE(navigation.MoveTo({25, 5, 0}, &zone));
        navigation.StartMotion();
        navigation.SetMoveMode(1);
        SRootMotionInfo motion = Motion({}, {0, 1, 0});
        navigation.OnRootMotion(CAnimationComponent::kMessageRootMotion, &motion);
        expectNear(navigation.GetRootMotionDir(), {1, 0, 0});

        // The agent alone: itself is never a candidate.
        vector3df push;
        navigation.ComputeAvoidance(push);
        EXPECT_EQ(push, vector3df());
        EXPECT_FALSE(navigation.IsBlocked());

        CGameObject& other = MakeObject(8);
        other.SetPosition(c.other);
        AddComponent(other, COMPONENT_ACTORS_COLLISION, &capsule);
        other.SetActive(true);
        ai->AddActiveEnemy(&other);
        EXPECT_EQ(navigation.IsBlocked(), c.blocked);
        navigation.ComputeAvoidance(push);
        EXPECT_NEAR(push.X, 0.0f, 1e-3f);
        if (c.side == 0) {
            EXPECT_EQ(push, vector3df());
        } else {
            EXPECT_GT(push.Y * static_cast<float>(c.side), 0.1f);
        }
        ai->RemoveActiveEnemy(&other);
        ai->RemoveActiveEnemy(navigation.GetOwner());
        navigation.GetOwner()->SetActive(false);
    }
}

} // namespace
