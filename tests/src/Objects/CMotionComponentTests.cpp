#include "Level/CMotionComponent.h"

#include "Navigation/CNavMesh.h"
#include "Objects/Records/CComponentMotion.h"

#include "ComponentWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

class CMotionComponentTest : public tests::ComponentWorldTest {};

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

} // namespace
