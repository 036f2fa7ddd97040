// The lock-on marker made from its object template: its "Targeting" clip plays nine tenths of its length during
// the lock time.
#include "Anim/CAnimationComponent.h"
#include "Level/CGameObjectPool.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Player/CHealthComponent.h"
#include "Player/RegisterPlayerComponents.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A marker whose state set has the state "Targeting" playing a 2000 ms clip.
class CLevelLockOnTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        WriteData("marker.bdae", tools::WriteAnimationDatabase(tests::ClipAnimation({{"Targeting", 0, 2000}})));
        CComponentStateSet states = States({"Targeting"});
        states.states[0].animations[0].speed = 1.0f;
        CObjectLibraryWriter writer;
        writer.AddTemplate(CLevel::kLockOnMarkerTemplateId)
            .Add(tests::AnimatedData("marker.bdae", "Targeting"), true)
            .Add(states, true);
        library = writer.BuildManager();
        std::unique_ptr<CGameObject> marker(library->CreateObject(CLevel::kLockOnMarkerTemplateId, nullptr, nullptr));
        ASSERT_NE(marker, nullptr);
        marker->Init(nullptr);
        marker->LoadSceneNode();
        animation = dynamic_cast<CAnimationComponent*>(marker->GetComponent(COMPONENT_ANIMATED));
        ASSERT_NE(animation, nullptr);
        ASSERT_EQ(animation->GetLength(0), 2000);
        level.SetLockOnMarker(std::move(marker));
    }
    void TearDown() override {
        level.SetLockOnMarker(nullptr);
        library.reset();
        ComponentWorldTest::TearDown();
    }

    std::unique_ptr<CGameObjectManager> library;
    CAnimationComponent* animation = nullptr;
};

TEST_F(CLevelLockOnTest, TheTargetingClipPlaysNineTenthsOfItsLengthDuringTheLockTime) {
    level.SetLockOnTarget(nullptr, {1.0f, 2.0f, 3.0f}, 0.0f);
    EXPECT_TRUE(level.GetLockOnMarker()->IsActive());
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(0), 1.0f) << "a lock time of 0 keeps the clip's speed";
    level.SetLockOnTarget(nullptr, {1.0f, 2.0f, 3.0f}, 1000.0f);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(0), 1.8f);
    level.ClearLockOnTarget();
    EXPECT_FALSE(level.GetLockOnMarker()->IsActive());
    EXPECT_FALSE(level.HasLockOnTarget());
}

// A locked target taken from a pool either dies or goes back to its pool (still alive there, its handle renewed
// for its next user): the lock drops, the last point stays for the shot and the marker's frame goes on without
// touching the object again.
TEST_F(CLevelLockOnTest, ATargetThatDiesOrGoesBackToItsPoolDropsTheLockAndKeepsItsLastPoint) {
    constexpr int32_t kTargetTemplate = 700;
    RegisterPlayerComponents();
    CComponentHealth health;
    health.maxHealth = 100.0f;
    CObjectLibraryWriter writer;
    writer.AddTemplate(kTargetTemplate).Add(health, true);
    const std::unique_ptr<CGameObjectManager> targets = writer.BuildManager();
    for (const bool dies : {true, false}) {
        SCOPED_TRACE(dies ? "dies" : "back in its pool");
        CGameObjectPool pool(targets.get(), kTargetTemplate, -1);
        CGameObject* target = pool.Acquire();
        ASSERT_NE(target, nullptr);
        target->SetPosition({10.0f, 0.0f, 0.0f});
        level.SetLockOnTarget(target, {10.0f, 2.0f, 0.0f}, 1000.0f);
        level.LockTarget();
        target->SetPosition({20.0f, 0.0f, 0.0f});
        level.Update(16);
        ASSERT_TRUE(level.HasLockOnTarget());
        EXPECT_EQ(level.GetLockOnPoint(), vantor::core::vector3df(20.0f, 2.0f, 0.0f));

        if (dies) {
            auto* life = dynamic_cast<CHealthComponent*>(target->GetComponent(COMPONENT_HEALTH));
            ASSERT_NE(life, nullptr);
            life->Kill();
            ASSERT_TRUE(target->IsDead());
        } else {
            target->ReturnToPool();
            ASSERT_EQ(pool.GetInUseCount(), 0);
        }
        // The object moves on (in its pool, for its next user): the dropped lock no longer follows it.
        target->SetPosition({-50.0f, 0.0f, 0.0f});
        level.Update(16);
        EXPECT_FALSE(level.HasLockOnTarget());
        EXPECT_FALSE(level.IsTargetLocked());
        EXPECT_FALSE(level.GetLockOnMarker()->IsActive());
        EXPECT_EQ(level.GetLockOnPoint(), vantor::core::vector3df(20.0f, 2.0f, 0.0f));
        // The pool deletes its object at the end of the case; the level holds nothing that could reach it.
    }
    level.Update(16);
    EXPECT_FALSE(level.HasLockOnTarget());
}

} // namespace
