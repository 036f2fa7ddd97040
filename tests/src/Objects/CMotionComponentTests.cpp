#include "Level/CMotionComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Level/CZone.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/Records/CComponentMotion.h"

#include "ComponentWorldFixture.h"
#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Navigation/NavMeshShapes.h"
#include "tools/navigation/NavMeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

class CMotionComponentTest : public tests::ComponentWorldTest {
protected:
    // A zone whose mesh is a floor from -20 to 20 at height 0.
    void SetUp() override {
        ComponentWorldTest::SetUp();
        zone.SetId(3);
        level.GetZoneManager()->AddZone(&zone);
        AddFloor(20.0f);
    }
    void TearDown() override {
        for (auto& object : objects) {
            object->SetZone(nullptr);
        }
        ComponentWorldTest::TearDown();
    }
    // The zone's mesh becomes a floor from -half to half in x and y at height 0 (two triangles).
    void AddFloor(float half = 10.0f) {
        NavMeshBuilder mesh;
        mesh.AddPolygon({{-half, -half, 0.0f}, {half, -half, 0.0f}, {half, half, 0.0f}});
        mesh.AddPolygon({{-half, -half, 0.0f}, {half, half, 0.0f}, {-half, half, 0.0f}});
        zone.SetNavMesh(mesh.BuildMesh());
    }
    // A moving object at the origin of the zone without animation; its movement messages are recorded.
    CMotionComponent* MakeMover() {
        CGameObject& object = MakeObject(5);
        object.SetZone(&zone);
        CComponentMotion& record = Keep(CComponentMotion{});
        auto* motion = AddComponent<CMotionComponent>(object, COMPONENT_MOTION, &record);
        motion->Init();
        motion->AddMovementListener(&listener);
        return motion;
    }

    // Hears what a movement tells (a behaviour of a type the mover does not have).
    class Listener : public IComponent {
    public:
        Listener() : IComponent(nullptr) {}
        void Update(int) override {}
        void OnMessage(int message, void*) override { messages.push_back(message); }
        int32_t GetTypeId() const override { return 99; }
        std::vector<int> messages;
    };
    Listener listener;
    CZone& zone = *new CZone;
};

TEST_F(CMotionComponentTest, TakesAPooledQueryAndGivesItBack) {
    CPool<CNavMeshQuery>& pool = GetNavMeshQueryPool();
    CGameObject& object = MakeObject(5);
    CComponentMotion& record = Keep(CComponentMotion{});
    auto* motion = AddComponent<CMotionComponent>(object, COMPONENT_MOTION, &record);
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(motion->GetQuery(), nullptr);
    const size_t freeWhileHeld = pool.GetFreeCount();
    objects.clear();
    EXPECT_EQ(pool.GetFreeCount(), freeWhileHeld + 1);
}

TEST_F(CMotionComponentTest, AnIdleComponentStaysIdleAndWithoutClipsTheIndicesStayMinusOne) {
    CGameObject& object = MakeObject(5);
    CComponentMotion& record = Keep(CComponentMotion{});
    record.clips[0].clip = "walk";
    record.clips[3].clip = "turn";
    auto* motion = AddComponent<CMotionComponent>(object, COMPONENT_MOTION, &record);
    object.SetPosition({1.0f, 2.0f, 3.0f});
    motion->Init();
    for (int i = 0; i < CMotionComponent::kClipCount; ++i) {
        EXPECT_EQ(motion->GetClip(i), -1) << i;
    }
    vector3df step(0.0f, 5.0f, 0.0f);
    motion->Update(16);
    for (const int message : {2, CMotionComponent::kMessageStop, CMotionComponent::kMessageOwnerDied}) {
        object.SendMessage(message, &step);
        motion->Update(16);
    }
    EXPECT_EQ(motion->GetMode(), 0);
    EXPECT_EQ(motion->GetSpeed(), 0.0f);
    EXPECT_EQ(object.GetPosition(), vector3df(1.0f, 2.0f, 3.0f));
    vector3df end;
    EXPECT_FALSE(motion->GetPathEnd(end));
}

TEST_F(CMotionComponentTest, APathIsFollowedAtTheSpeedToItsEnd) {
    CMotionComponent* motion = MakeMover();
    CGameObject& object = *motion->GetOwner();
    ASSERT_TRUE(motion->StartPath({0.0f, 10.0f, 0.0f}, 5.0f, 1));
    motion->Update(1000);
    EXPECT_EQ(object.GetPosition(), vector3df(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(object.GetRotation().Z, 0.0f);
    vector3df end;
    ASSERT_TRUE(motion->GetPathEnd(end));
    EXPECT_EQ(end, vector3df(0.0f, 10.0f, 0.0f));
    motion->Update(1500);
    EXPECT_EQ(object.GetPosition(), vector3df(0.0f, 10.0f, 0.0f));
    EXPECT_EQ(motion->GetMode(), 0);
    EXPECT_FALSE(motion->GetPathEnd(end));
    EXPECT_EQ(listener.messages,
              (std::vector<int>{CMotionComponent::kMessageMovementStep, CMotionComponent::kMessageMovementEnded}));
    // Idle again, updates leave it where it is.
    motion->Update(1000);
    EXPECT_EQ(object.GetPosition(), vector3df(0.0f, 10.0f, 0.0f));
}

TEST_F(CMotionComponentTest, StartsAreCheckedAndStopMessagesEndAMovement) {
    CMotionComponent* motion = MakeMover();
    CGameObject& object = *motion->GetOwner();
    for (const int32_t mode : {0, 3, 4, 6, 8}) {
        EXPECT_FALSE(motion->StartPath({0.0f, 10.0f, 0.0f}, 1.0f, mode)) << mode;
    }
    EXPECT_FALSE(motion->StartPath({0.0f, 10.0f, 0.0f}, -1.0f, 1));
    EXPECT_FALSE(motion->StartPath({0.0f, 10.0f, 0.0f}, std::nanf(""), 1));
    EXPECT_EQ(motion->GetMode(), 0);
    for (const int message : {CMotionComponent::kMessageStop, CMotionComponent::kMessageOwnerDied}) {
        object.SetPosition({});
        ASSERT_TRUE(motion->StartPath({0.0f, 10.0f, 0.0f}, 1.0f, 7));
        object.SendMessage(message, nullptr);
        motion->Update(1000);
        EXPECT_EQ(motion->GetMode(), 0) << message;
        EXPECT_EQ(object.GetPosition(), vector3df()) << message;
    }
    // Without a mesh under the owner there is nothing to walk on: a movement under way stops.
    ASSERT_TRUE(motion->StartPath({0.0f, 10.0f, 0.0f}, 1.0f, 1));
    zone.SetNavMesh(nullptr);
    EXPECT_FALSE(motion->StartPath({0.0f, 10.0f, 0.0f}, 1.0f, 1));
    EXPECT_EQ(motion->GetMode(), 0);
}

TEST_F(CMotionComponentTest, APathRoundACornerIsFollowedCornerByCorner) {
    zone.SetNavMesh(navshapes::LCorridor().BuildMesh());
    CMotionComponent* motion = MakeMover();
    CGameObject& object = *motion->GetOwner();
    object.SetPosition({1.0f, 5.0f, 0.0f});
    ASSERT_TRUE(motion->StartPath({25.0f, 28.0f, 0.0f}, 10.0f, 1));
    // A straight line to the end would leave the corridor; the owner keeps to it, a unit per update.
    for (int update = 0; update < 60 && motion->GetMode() != 0; ++update) {
        motion->Update(100);
        vector3df onMesh;
        uint8_t inside = 0;
        ASSERT_GE(zone.GetNavMesh()->FindNearestCell(object.GetPosition(), onMesh, inside), 0);
        EXPECT_LT(onMesh.getDistanceFrom(object.GetPosition()), 1e-3f) << update;
    }
    EXPECT_EQ(motion->GetMode(), 0);
    EXPECT_LT(object.GetPosition().getDistanceFrom({25.0f, 28.0f, 0.0f}), 1e-4f);
}

TEST_F(CMotionComponentTest, SegmentsTurnTheOwnerAndLiftRaisesIt) {
    const struct {
        int32_t turnFlags;
        float yaw;
    } cases[] = {{0, -90.0f},
                 {CMotionComponent::kTurnLeft, -180.0f},
                 {CMotionComponent::kTurnRight, 0.0f},
                 {CMotionComponent::kTurnBack, 90.0f}};
    for (const auto& c : cases) {
        CMotionComponent* motion = MakeMover();
        ASSERT_TRUE(motion->StartPath({10.0f, 0.0f, 0.0f}, 1.0f, 5, c.turnFlags));
        motion->SetLift(1.0f, 2.0f, {0.0f, 0.0f, 1.0f});
        motion->Update(250);
        EXPECT_FLOAT_EQ(motion->GetOwner()->GetRotation().Z, c.yaw) << c.turnFlags;
        EXPECT_EQ(motion->GetOwner()->GetPosition(), vector3df(0.25f, 0.0f, 0.5f)) << c.turnFlags;
    }
}

TEST_F(CMotionComponentTest, RootMotionStepsDriveTheModesThatTakeThem) {
    CMotionComponent* motion = MakeMover();
    CGameObject& object = *motion->GetOwner();
    // Mode 2 at no speed: the step is the root motion's y, negated.
    ASSERT_TRUE(motion->StartPath({0.0f, 10.0f, 0.0f}, 0.0f, 2));
    vector3df rootStep(0.0f, -2.0f, 0.0f);
    object.SendMessage(CMotionComponent::kMessageRootMotionStep, &rootStep);
    EXPECT_EQ(object.GetPosition(), vector3df(0.0f, 2.0f, 0.0f));
    // A step back never leads behind the segment's start.
    rootStep = {0.0f, 5.0f, 0.0f};
    object.SendMessage(CMotionComponent::kMessageRootMotionStep, &rootStep);
    EXPECT_EQ(object.GetPosition(), vector3df(0.0f, 0.0f, 0.0f));
    // Mode 5 without a turn flag takes no steps.
    ASSERT_TRUE(motion->StartPath({0.0f, 10.0f, 0.0f}, 0.0f, 5));
    rootStep = {3.0f, -3.0f, 0.0f};
    object.SendMessage(CMotionComponent::kMessageRootMotionStep, &rootStep);
    EXPECT_EQ(object.GetPosition(), vector3df(0.0f, 0.0f, 0.0f));
    // Mode 6 along a fixed direction: the root motion's y as it is.
    motion->StartDirection({2.0f, 0.0f, 0.0f}, CMotionComponent::kTurnFixed);
    rootStep = {0.0f, 3.0f, 0.0f};
    object.SendMessage(CMotionComponent::kMessageRootMotionStep, &rootStep);
    EXPECT_EQ(object.GetPosition(), vector3df(3.0f, 0.0f, 0.0f));
    motion->Update(1000);
    EXPECT_EQ(object.GetPosition(), vector3df(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(listener.messages.size(), 3u);
}

// Movers that step sideways by the root motion of their clips 3 ("left") and 4 ("right").
class ClipStepsTest : public CMotionComponentTest {
protected:
    void SetUp() override {
        CMotionComponentTest::SetUp();
        WriteData("steps.bdae", tools::WriteAnimationDatabase(tests::ClipAnimation(
                                    {{"idle", 0, 1000}, {"walk", 0, 1000}, {"left", 0, 1000}, {"right", 0, 1000}})));
    }
    // An animated mover in the zone at the origin, kept on the zone's mesh, whose fourth clip is the named one.
    CMotionComponent* MakeStepper(const char* fourthClip = "right") {
        CGameObject& object = MakeObject(5);
        object.SetZone(&zone);
        animation =
            AddComponent<CAnimationComponent>(object, COMPONENT_ANIMATED, &Keep(tests::AnimatedData("steps.bdae")));
        AddComponent<GroundNavigationComponent>(object, COMPONENT_GROUND_NAVIGATION, nullptr);
        CComponentMotion& record = Keep(CComponentMotion{});
        record.clips[1].clip = "walk";
        record.clips[2].clip = "left";
        record.clips[3].clip = fourthClip;
        auto* motion = AddComponent<CMotionComponent>(object, COMPONENT_MOTION, &record);
        object.Init(&zone);
        motion->AddMovementListener(&listener);
        return motion;
    }
    void Step(CMotionComponent& motion, const vector3df& rootStep) {
        vector3df step = rootStep;
        motion.GetOwner()->SendMessage(CMotionComponent::kMessageRootMotionStep, &step);
    }

    CAnimationComponent* animation = nullptr;
};

TEST_F(ClipStepsTest, StartsNeedTheirModeTheirClipAndAStep) {
    CMotionComponent* motion = MakeStepper("missing");
    ASSERT_GE(motion->GetClip(2), 0);
    EXPECT_EQ(motion->GetClip(3), -1);
    const struct {
        int32_t mode;
        int32_t count;
    } refused[] = {{1, 1}, {6, 1}, {3, 0}, {3, -2}, {4, 1}};
    for (const auto& c : refused) {
        EXPECT_FALSE(motion->StartClipSteps(c.mode, c.count, {1.0f, 1.0f, 1.0f})) << c.mode << " " << c.count;
        EXPECT_EQ(motion->GetMode(), 0);
    }
    // Without an animation there is no clip to play.
    CMotionComponent* still = MakeMover();
    EXPECT_FALSE(still->StartClipSteps(3, 1, {1.0f, 1.0f, 1.0f}));
    // Mode 3 plays clip 3.
    ASSERT_TRUE(motion->StartClipSteps(3, 1, {1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(animation->GetCurrentClip(), motion->GetClip(2));
    vector3df end;
    EXPECT_TRUE(motion->GetPathEnd(end));
}

TEST_F(ClipStepsTest, StepsAreScaledTurnedAndCountedToTheEnd) {
    AddFloor();
    CMotionComponent* motion = MakeStepper();
    CGameObject& object = *motion->GetOwner();
    // Turned half round, a step to +x leads to -x.
    object.SetRotation(0.0f, 0.0f, 180.0f);
    ASSERT_TRUE(motion->StartClipSteps(4, 2, {2.0f, 1.0f, 1.0f}, CMotionComponent::kTurnRight));
    EXPECT_EQ(animation->GetCurrentClip(), motion->GetClip(3));
    Step(*motion, {1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(object.GetPosition().X, -2.0f, 1e-5f);
    EXPECT_NEAR(object.GetPosition().Y, 0.0f, 1e-5f);
    EXPECT_EQ(motion->GetMode(), 4);
    EXPECT_EQ(motion->GetStepCounter(), 1);
    // Updates do not move a clip-stepped owner.
    motion->Update(1000);
    EXPECT_NEAR(object.GetPosition().X, -2.0f, 1e-5f);
    Step(*motion, {1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(object.GetPosition().X, -4.0f, 1e-5f);
    EXPECT_EQ(motion->GetMode(), 0);
    EXPECT_EQ(listener.messages,
              (std::vector<int>{CMotionComponent::kMessageMovementStep, CMotionComponent::kMessageMovementStep,
                                CMotionComponent::kMessageMovementEnded}));
    // Idle again: further steps change nothing.
    Step(*motion, {1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(object.GetPosition().X, -4.0f, 1e-5f);
}

TEST_F(ClipStepsTest, TheMeshKeepsTheOwnerAndAStepItPullsFarOffEndsTheMovement) {
    AddFloor();
    CMotionComponent* motion = MakeStepper();
    CGameObject& object = *motion->GetOwner();
    object.SetPosition({8.0f, 0.0f, 0.5f});
    ASSERT_TRUE(motion->StartClipSteps(3, 5, {1.0f, 1.0f, 1.0f}));
    // The step lands on the mesh below it.
    Step(*motion, {1.0f, 0.0f, 0.0f});
    EXPECT_LT(object.GetPosition().getDistanceFrom({9.0f, 0.0f, 0.0f}), 1e-4f);
    // A step of 2 that leads 1 beyond the mesh's edge is kept at the edge (within twice the step).
    Step(*motion, {2.0f, 0.0f, 0.0f});
    EXPECT_LT(object.GetPosition().getDistanceFrom({10.0f, 0.0f, 0.0f}), 1e-4f);
    EXPECT_EQ(motion->GetMode(), 3);
    EXPECT_EQ(motion->GetStepCounter(), 3);
    // A step of 0.1 sideways that the mesh pulls back by 3: the owner stays and the movement ends.
    object.SetPosition({0.0f, 8.0f, 0.0f});
    Step(*motion, {0.1f, 5.0f, 0.0f});
    EXPECT_EQ(object.GetPosition(), vector3df(0.0f, 8.0f, 0.0f));
    EXPECT_EQ(motion->GetMode(), 0);
    EXPECT_EQ(listener.messages,
              (std::vector<int>{CMotionComponent::kMessageMovementStep, CMotionComponent::kMessageMovementStep,
                                CMotionComponent::kMessageMovementEnded}));
}

} // namespace
