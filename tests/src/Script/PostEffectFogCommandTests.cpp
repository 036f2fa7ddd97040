// The level-script commands of the screen post effects and the fog, run by a level's script host.
#include "Device/DeviceOptions.h"
#include "Level/CFogController.h"
#include "Level/CLevel.h"
#include "Render/CPostEffectManager.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

namespace scripttest {
namespace {

// Runs the hurt distortion and fog commands as plain chunks and reads the result from the level's
// post-effect state and its fog controller. SetUp makes only the level; the post-effect manager is
// left out, so a test can first check a command without it and then create it.
class PostEffectFogCommandTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        level = new CLevel;
    }
    void TearDown() override {
        delete GetLevel();
        // The manager is reached through a static accessor and would otherwise stay for the next
        // test, which has to begin without one.
        CPostEffectManager::Release();
        ScriptHostTest::TearDown();
    }

    DeviceOptions profile;
    CLevel* level = nullptr;
};

TEST_F(PostEffectFogCommandTest, TheHurtDistortionTakesItsOwnDurationForAStrengthOfZero) {
    // Without a post-effect manager nothing starts.
    ASSERT_EQ(Run("StartPostEffect_HurtDistort(0.5)"), 0);
    // Type -1 stands for no effect running, both before the first start and after StopPostEffects.
    EXPECT_EQ(level->GetPostEffect().type, -1);
    ASSERT_NE(CPostEffectManager::GetInstance(nullptr), nullptr);
    // The argument ends up as the effect's duration: 250 is stored as it is, while 0 becomes -1.
    for (const auto& [call, duration] : {std::pair{"StartPostEffect_HurtDistort(0)", -1.0f},
                                         std::pair{"StartPostEffect_HurtDistort(250)", 250.0f}}) {
        ASSERT_EQ(Run(call), 0) << call;
        EXPECT_EQ(level->GetPostEffect().type, CLevel::kScreenEffectHurt) << call;
        EXPECT_EQ(level->GetPostEffect().duration, duration) << call;
    }
    ASSERT_EQ(Run("StopPostEffects()"), 0);
    EXPECT_EQ(level->GetPostEffect().type, -1);
}

TEST_F(PostEffectFogCommandTest, TheFogCommandsDriveTheLevelsFogController) {
    CFogController& fog = *level->GetFogController();
    // The blue value 300 is limited to 255, and the colour's fourth component is 255 although the
    // script gives none.
    ASSERT_EQ(Run("Fog_SetNear(40, 0) Fog_SetFar(300, 0) Fog_SetDensity(0.25, 0) Fog_SetColor(10, 20, 300, 0)"), 0);
    EXPECT_EQ(fog.GetTarget().fogNear, 40.0f);
    EXPECT_EQ(fog.GetTarget().fogFar, 300.0f);
    EXPECT_EQ(fog.GetTarget().density, 0.25f);
    EXPECT_EQ(fog.GetTarget().color, vantor::video::SColor(10, 20, 255, 255));
    ASSERT_EQ(Run("Fog_SetLock(true)"), 0);
    EXPECT_TRUE(fog.IsLocked());
    // The lock is released in the same chunk before the animation starts, so nothing here depends
    // on starting one under a lock.
    ASSERT_EQ(Run("Fog_SetLock(false) Fog_AnimationStart(10, 20, 30, 1000, 2000)"), 0);
    EXPECT_TRUE(fog.IsAnimationActive());
    ASSERT_EQ(Run("Fog_AnimationStop()"), 0);
    EXPECT_FALSE(fog.IsAnimationActive());
    // An object the level does not have changes nothing.
    ASSERT_EQ(Run("SetFogZColor(77, 0, 10, 20, 30)"), 0) << Log();
}

} // namespace
} // namespace scripttest
