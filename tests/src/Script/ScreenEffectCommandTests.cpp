// The post-effect, reverb and physics time-step commands of level scripts.
#include "Device/DeviceOptions.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Render/CPostEffectManager.h"
#include "Render/PostEffects/CPostEffect.h"
#include "Render/PostEffects/CPostEffectBlend2.h"
#include "Render/PostEffects/CPostEffectColorCorrection.h"
#include "Render/PostEffects/CPostEffectHeightFog.h"
#include "Sound/CSoundManager.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace scripttest {
namespace {

// An effect that records the animations it is asked for.
class RecordingEffect : public CPostEffect {
public:
    struct SCall {
        std::string name;
        float from;
        float to;
        float seconds;
    };
    // Only notes the request and changes no parameter. The name is copied into a std::string, so
    // an entry stays valid after the script's own string is gone.
    void AnimateParameter(const char* name, float from, float to, float seconds) override {
        calls.push_back({name, from, to, seconds});
    }
    std::vector<SCall> calls;
};

// Puts two effects into a fresh post-effect manager, a recording one for depth of field and a real
// height fog, and checks what the script commands do to them. A command goes from the Lua chunk to
// the manager, which the commands find by themselves, and from there to the effect; the tests look
// at the enabled state, the recorded calls or the fog colour. No level exists in this fixture; the
// derived one below adds it.
class ScreenEffectCommandTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        manager = CPostEffectManager::GetInstance(nullptr);
        auto dofEffect = std::make_unique<RecordingEffect>();
        // The raw pointer is taken before the unique_ptr is moved into the manager; the fixture
        // keeps it only for looking at the calls.
        dof = dofEffect.get();
        manager->SetEffect(CPostEffectManager::EPE_DOF, std::move(dofEffect));
        auto fogEffect = std::make_unique<CPostEffectHeightFog>(nullptr);
        fog = fogEffect.get();
        manager->SetEffect(CPostEffectManager::EPE_HEIGHT_FOG, std::move(fogEffect));
    }
    void TearDown() override {
        // The keep flag is static like the manager, so it is cleared here and not carried over
        // into the next test.
        CPostEffectManager::SetKeepFlag(false);
        CPostEffectManager::Release();
        ScriptHostTest::TearDown();
    }

    // Never passed to the host, yet the commands follow changes made to it, such as a cleared
    // effect bit or reverb switched off.
    DeviceOptions options;
    CPostEffectManager* manager = nullptr;
    // This pointer and the next belong to effects handed to the manager, so they must not be used
    // after Release.
    RecordingEffect* dof = nullptr;
    CPostEffectHeightFog* fog = nullptr;
};

TEST_F(ScreenEffectCommandTest, OnlyDofAndHeightFogAreSwitchedAndOnlyWhereAllowed) {
    // Names are matched by exact case: 'dof' does not switch DOF off again, and 'SEPIA' is passed
    // over without a script error, so the status stays 0.
    ASSERT_EQ(Run("PostEffect_Enable('DOF', true) PostEffect_Enable('HEIGHTFOG', true)"
                  "PostEffect_Enable('dof', false) PostEffect_Enable('SEPIA', true)"),
              0)
        << Log();
    EXPECT_TRUE(manager->IsEffectEnabled(CPostEffectManager::EPE_DOF));
    EXPECT_TRUE(manager->IsEffectEnabled(CPostEffectManager::EPE_HEIGHT_FOG));
    // Clears just the DOF bit of the mask. The profile then blocks switching off as well as
    // switching on, so the effect keeps the state it had.
    options.postEffects &= ~(1u << CPostEffectManager::EPE_DOF);
    ASSERT_EQ(Run("PostEffect_Enable('DOF', false)"), 0);
    EXPECT_TRUE(manager->IsEffectEnabled(CPostEffectManager::EPE_DOF)) << "a profile without the effect leaves it";
    options.postEffects = ~0u;
    ASSERT_EQ(Run("PostEffect_Enable('DOF', false)"), 0);
    EXPECT_FALSE(manager->IsEffectEnabled(CPostEffectManager::EPE_DOF));
}

TEST_F(ScreenEffectCommandTest, SetVarFillsTheValuesItIsNotGiven) {
    ASSERT_EQ(Run("PostEffect_SetVar('DOF', 'Focus', 1, 2, 3)"), 0);
    EXPECT_TRUE(dof->calls.empty()) << "a switched-off effect is not animated";
    manager->EnableEffect(CPostEffectManager::EPE_DOF);
    // Five commands give three calls. Three numbers are from, to and seconds; two are to and
    // seconds; one is the target alone, with 0 seconds. Without a number or without a parameter
    // name nothing is asked for. The command sent before the effect was enabled left no entry, so
    // index 0 belongs to this chunk.
    ASSERT_EQ(Run("PostEffect_SetVar('DOF', 'Focus', 1, 2, 3) PostEffect_SetVar('DOF', 'Focus', 4, 5)"
                  "PostEffect_SetVar('DOF', 'Focus', 6) PostEffect_SetVar('DOF', 'Focus') PostEffect_SetVar('DOF')"),
              0);
    // A script that gives no start value makes the command pass the largest float as "from".
    const float current = std::numeric_limits<float>::max();
    ASSERT_EQ(dof->calls.size(), 3u);
    EXPECT_EQ(dof->calls[0].name, "Focus");
    EXPECT_EQ(dof->calls[0].from, 1.0f);
    EXPECT_EQ(dof->calls[0].to, 2.0f);
    EXPECT_EQ(dof->calls[0].seconds, 3.0f);
    EXPECT_EQ(dof->calls[1].from, current);
    EXPECT_EQ(dof->calls[1].to, 4.0f);
    EXPECT_EQ(dof->calls[1].seconds, 5.0f);
    EXPECT_EQ(dof->calls[2].from, current);
    EXPECT_EQ(dof->calls[2].to, 6.0f);
    EXPECT_EQ(dof->calls[2].seconds, 0.0f);
}

TEST_F(ScreenEffectCommandTest, TheFogColourIsOpaqueAndBuiltUnsigned) {
    struct SCase {
        const char* call;
        uint32_t color;
    };
    // The parts are packed as first | second << 8 | third << 16 with 0xFF on top, so 1, 2, 3 gives
    // 0xFF030201. Values are not limited: 256 is 0x100 and sets the lowest bit of the second byte.
    // The order of rows matters, since the last three expect the colour left by the 256 row to
    // stay untouched. With no level here, id 5 in the last row names no object.
    const SCase cases[] = {
        {"PostEffect_SetParam('HEIGHTFOG', 'FogColor', 255, 255, 255)", 0xFFFFFFFFu},
        {"PostEffect_SetParam('HEIGHTFOG', 'FogColor', 1, 2, 3)", 0xFF030201u},
        {"PostEffect_SetParam('HEIGHTFOG', 'FogColor', 256, 0, 0)", 0xFF000100u}, // spills into green
        {"PostEffect_SetParam('HEIGHTFOG', 'Other', 9, 9, 9)", 0xFF000100u},
        {"PostEffect_SetParam('DOF', 'FogColor', 9, 9, 9)", 0xFF000100u},
        {"PostEffect_SetParam('DOF', 'FocusNode', 5, 'head')", 0xFF000100u},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Run(c.call), 0) << Log();
        EXPECT_EQ(fog->fogColor, c.color);
    }
}

TEST_F(ScreenEffectCommandTest, ReverbFollowsTheProfileAndTheTimeStepTheFactor) {
    // Both objects only have to exist: the script is not given them, and the commands still reach
    // them.
    CSoundManager sound;
    CPhysicsWorld physics;
    ASSERT_EQ(Run("SetDSPPreset('cave') Physics_SetUpdateTimeFactor(0.5)"), 0) << Log();
    EXPECT_EQ(sound.GetReverbPreset(), "cave");
    EXPECT_EQ(sound.GetReverbRamp(), 1) << "one second unless given";
    EXPECT_EQ(physics.GetTimeScale(), 0.5f);
    ASSERT_EQ(Run("SetDSPPreset('cave', 3.7)"), 0) << Log();
    EXPECT_EQ(sound.GetReverbRamp(), 3) << "truncated";
    // With reverb off in the profile the command is skipped without an error, so the preset of the
    // earlier call stays.
    options.reverb = false;
    ASSERT_EQ(Run("SetDSPPreset('hall')"), 0);
    EXPECT_EQ(sound.GetReverbPreset(), "cave");
}

TEST_F(ScreenEffectCommandTest, WithoutAManagerThePostEffectCommandsDoNothing) {
    // Takes away the manager that SetUp made. A status of 0 means that the commands return quietly
    // instead of raising a Lua error; TearDown calls Release a second time.
    CPostEffectManager::Release();
    ASSERT_EQ(Run("PostEffect_Enable('DOF', true) PostEffect_SetVar('DOF', 'Focus', 1, 2, 3)"
                  "PostEffect_SetParam('HEIGHTFOG', 'FogColor', 1, 2, 3)"),
              0)
        << Log();
}

// The same with a running level whose zone holds object 5.
class LevelScreenEffectTest : public ScreenEffectCommandTest {
protected:
    // Builds the level on top of the base fixture, so the manager with its effects is there before
    // the level. PreUpdate comes last, when object 5 has its id and its zone.
    void SetUp() override {
        ScreenEffectCommandTest::SetUp();
        level = new CLevel;
        level->GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        source = new CGameObject(1); // the zone owns it
        source->SetId(5);
        source->SetZone(&zone);
        level->PreUpdate();
    }
    void TearDown() override {
        // The level is deleted before the base class releases the manager and the host, the
        // reverse of the order in SetUp.
        delete GetLevel();
        ScreenEffectCommandTest::TearDown();
    }

    GlobalEventManager global;
    CZone& zone = *new CZone;
    CLevel* level = nullptr;
    CGameObject* source = nullptr;
};

TEST_F(LevelScreenEffectTest, TheHeatHazeKeepsALongerTimeAndStopsByFadingOut) {
    CLevel::SHeatHaze& haze = level->GetHeatHaze();
    // The heat time is set by hand to be longer than the 1000 asked for, so the start has to take
    // max(1000, 3000) = 3000.
    haze.timeMs = 3000.0f;
    ASSERT_EQ(Run("PostEffect_HeatHazeStart(1000, 5)"), 0) << Log();
    EXPECT_EQ(haze.durationMs, 3000.0f) << "the larger of the argument and the heat time";
    EXPECT_EQ(haze.source.Get(), source);
    EXPECT_FALSE(haze.fadingOut);
    EXPECT_EQ(level->GetPostEffect().type, CLevel::kScreenEffectHeatHaze);

    ASSERT_EQ(Run("PostEffect_HeatHazeStop(5000)"), 0);
    EXPECT_EQ(haze.timeMs, 3000.0f) << "a time above the heat time only starts the fade out";
    EXPECT_EQ(haze.durationMs, 3000.0f);
    EXPECT_TRUE(haze.fadingOut);

    // Makes duration and heat time differ, 4000 against 3000. The stop with 1000 lowers the heat
    // time by 2000 and the duration with it, to 2000; the start then takes max(500, 1000) = 1000.
    // Object 77 does not exist, so the start also clears the source that was set before.
    haze.durationMs = 4000.0f;
    ASSERT_EQ(Run("PostEffect_HeatHazeStop(1000) PostEffect_HeatHazeStart(500, 77)"), 0);
    EXPECT_EQ(haze.timeMs, 1000.0f);
    EXPECT_EQ(haze.durationMs, 1000.0f) << "the duration moved down by 2000, then the start keeps the heat time";
    EXPECT_EQ(haze.source.Get(), nullptr) << "a missing source leaves none";
}

TEST_F(LevelScreenEffectTest, TheFlashbackStopStartsColourLevelsOnlyForAValueAboveZero) {
    ASSERT_EQ(Run("PostEffect_FlashbackStart(800)"), 0) << Log();
    EXPECT_EQ(level->GetSepiaEffect().duration, 800.0f);
    EXPECT_FALSE(level->GetSepiaEffect().fadeOut);
    EXPECT_EQ(level->GetPostEffect().type, CLevel::kScreenEffectSepia);
    ASSERT_EQ(Run("PostEffect_FlashbackStop(0)"), 0);
    EXPECT_EQ(level->GetPostEffect().type, -1) << "no type 11 for 0";
    // No flashback is running any more at this point, so the stop command starts the colour levels
    // on its own, with its argument as their duration.
    ASSERT_EQ(Run("PostEffect_FlashbackStop(500)"), 0);
    EXPECT_EQ(level->GetPostEffect().type, CLevel::kScreenEffectColorLevels);
    EXPECT_EQ(level->GetPostEffect().duration, 500.0f);
}

TEST_F(LevelScreenEffectTest, SwitchingMotionBlurOffTurnsTheBlurEffectOff) {
    // SetUp fills only the DOF and height fog slots, so the blur effect is installed and enabled
    // by hand. Switching motion blur on has to leave it enabled; switching it off has to disable
    // it.
    manager->SetEffect(CPostEffectManager::EPE_RADIAL_BLUR, std::make_unique<CPostEffect>());
    manager->EnableEffect(CPostEffectManager::EPE_RADIAL_BLUR);
    ASSERT_EQ(Run("EnableMotionBlur(true)"), 0) << Log();
    EXPECT_TRUE(level->IsMotionBlurEnabled());
    EXPECT_TRUE(manager->IsEffectEnabled(CPostEffectManager::EPE_RADIAL_BLUR));
    ASSERT_EQ(Run("EnableMotionBlur(false)"), 0);
    EXPECT_FALSE(level->IsMotionBlurEnabled());
    EXPECT_FALSE(manager->IsEffectEnabled(CPostEffectManager::EPE_RADIAL_BLUR));
}

TEST_F(LevelScreenEffectTest, ColourGradingSwitchesTablesAtOnceOrBlendsAndTurnsOff) {
    // Both effects are put in place before the first command, as the fixture's manager does not
    // have them.
    manager->SetEffect(18, std::make_unique<CPostEffectColorCorrection>());
    manager->SetEffect(23, std::make_unique<CPostEffectBlend2>());
    ASSERT_EQ(Run("SetColorGrading('warm.tga', 0)"), 0) << Log();
    EXPECT_TRUE(level->IsColorGradingOn());
    EXPECT_EQ(level->GetColorGradingTable(), "warm.tga");
    // A time above 0 keeps the table in use as the previous one and starts a blend. No update runs
    // in between, so the whole 2000 is still left when it is read.
    ASSERT_EQ(Run("SetColorGrading('cold.tga', 2000)"), 0) << Log();
    EXPECT_EQ(level->GetPreviousColorGradingTable(), "warm.tga");
    EXPECT_EQ(level->GetColorGradingBlendLeft(), 2000);
    ASSERT_EQ(Run("DisableColorGrading()"), 0) << Log();
    EXPECT_FALSE(level->IsColorGradingOn());
}

} // namespace
} // namespace scripttest
