// The lock-on marker made from its object template: its "Targeting" clip plays nine tenths of its length during
// the lock time.
#include "Anim/CAnimationComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentStateSet.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>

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

} // namespace
