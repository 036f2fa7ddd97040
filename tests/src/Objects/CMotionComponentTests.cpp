#include "Level/CMotionComponent.h"

#include "Navigation/CNavMesh.h"
#include "Objects/Records/CComponentMotion.h"

#include "ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using vantor::core::vector3df;

class CMotionComponentTest : public tests::ComponentWorldTest {
protected:
    // A moving object at the origin without animation; its movement messages are recorded.
    CMotionComponent* MakeMover() {
        CGameObject& object = MakeObject(5);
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

} // namespace
