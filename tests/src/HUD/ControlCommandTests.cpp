// The level-script commands that set the player's controls, the HUD, bullet time, the script fade and the
// cut-scene mode, run by the level's script host against a level with its interface.
#include "HUD/CControlScheme.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSpriteManager.h"
#include "HudTestSupport.h"
#include "Level/CLevel.h"
#include "Player/IPlayerHost.h"
#include "Screens/CGameSettings.h"
#include "Script/CScriptManager.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

namespace {

// Notes the bullet time and the sensitivity the commands hand to the application.
class RecordingPlayerHost : public IPlayerHost {
public:
    int32_t GetGameTime() const override { return 0; }
    // Hands back the factor last recorded, so a script that starts bullet time also changes what
    // the game reads here.
    float GetBulletTimeScale() const override { return factor; }
    int32_t GetDifficulty() const override { return 0; }
    bool AreAllWeaponsAvailable() const override { return false; }
    float GetControlSensitivity() const override { return sensitivity; }
    void SetControlSensitivity(float value) override { sensitivity = value; }
    // Only records the call, with no clock behind it. A duration still 0 and a factor still 1.0
    // therefore mean that no call arrived.
    void StartBulletTime(int32_t durationMs, float value) override {
        duration = durationMs;
        factor = value;
    }
    float factor = 1.0f;
    int32_t duration = 0;
    float sensitivity = 1.0f;
};

class ControlCommandTest : public ::testing::Test {
protected:
    ControlCommandTest() {
        // The factory goes in before the level is built and makes its interfaces, because Ui()
        // needs the level to hold a CLevelUi.
        SetLevelUiFactory(&CLevelUi::Create);
        level = std::make_unique<CLevel>();
        level->CreateInterfaces();
        CScriptManager::CreateInstance();
        SetPlayerHost(&host);
    }
    ~ControlCommandTest() override {
        // Runs before the members are destroyed: the global host pointer is cleared while host
        // still exists, and the level goes while its factory is still set.
        SetPlayerHost(nullptr);
        CScriptManager::DestroyInstance();
        level.reset();
        SetLevelUiFactory(nullptr);
    }

    // Valid only while the level holds a CLevelUi; with another interface, or none, the cast gives
    // null and is dereferenced.
    CLevelUi& Ui() { return *dynamic_cast<CLevelUi*>(level->GetUi()); }
    void Run(const std::string& text) {
        // 0 means success. A fatal assertion in a helper leaves only the helper, so after a script
        // error the calling test still goes on to its own checks.
        ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }

    // Members are built in this order before the constructor body runs, so the screen size,
    // settings and sprites exist when the level is made.
    ScreenSizeScope screen{480, 320};
    CGameSettings settings;
    CSpriteManager sprites;
    RecordingPlayerHost host;
    std::unique_ptr<CLevel> level;
};

TEST_F(ControlCommandTest, BulletTimeIsRefusedWhileACutSceneIsSkipped) {
    level->SetSkipRequest(1);
    Run("StartBulletTime(3000, 0.25)");
    EXPECT_EQ(host.duration, 0);
    EXPECT_FLOAT_EQ(host.factor, 1.0f);
    level->SetSkipRequest(0);
    // The same script as before now reaches the host, so the skip request alone caused the
    // refusal.
    Run("StartBulletTime(3000, 0.25)");
    EXPECT_EQ(host.duration, 3000);
    EXPECT_FLOAT_EQ(host.factor, 0.25f);
    Run("SetControlSensitivity(1.75) sensitivity = GetControlSensitivity()");
    EXPECT_FLOAT_EQ(host.sensitivity, 1.75f);
}

TEST_F(ControlCommandTest, ControlsAndHudFollowTheirCommands) {
    CControlScheme* scheme = Ui().GetCurrentView()->GetControlScheme();
    ASSERT_NE(scheme, nullptr);
    ASSERT_NE(scheme->GetMoveControl(), nullptr);
    Run("EnableMoveControl(false) EnableJumpControl(false)");
    EXPECT_EQ(scheme->GetEnabledStates()[CControlScheme::ROLE_MOVE], 0);
    // The look control keeps its 1: switching off moving and jumping leaves the other roles as
    // they were.
    EXPECT_EQ(scheme->GetEnabledStates()[CControlScheme::ROLE_ROTATE], 1);
    Run("EnableMoveControl(true)");
    EXPECT_EQ(scheme->GetEnabledStates()[CControlScheme::ROLE_MOVE], 1);

    Run("EnableItemsControl(false) EnableWeaponsControl(false) EnableHud(false) EnableJetPackIndicator(false)");
    EXPECT_FALSE(Ui().GetNormalView()->IsGrenadeSelectorEnabled());
    EXPECT_FALSE(Ui().GetNormalView()->IsWeaponSelectorEnabled());
    // The grenade and weapon commands each act in two places, the normal view's selector and the
    // HUD's display.
    EXPECT_FALSE(Ui().GetHud().IsGrenadeButtonShown());
    EXPECT_FALSE(Ui().GetHud().AreWeaponsShown());
    EXPECT_FALSE(Ui().GetHud().IsShown());
    EXPECT_FALSE(level->IsHudVisible());
    EXPECT_FALSE(Ui().GetHud().IsIndicatorShown());
    Run("SetAttractionDirection(0, 0, -2)");
    EXPECT_EQ(level->GetAttractionDirection(), vantor::core::vector3df(0.0f, 0.0f, -2.0f));
}

TEST_F(ControlCommandTest, AScriptFadeOfZeroMillisecondsEndsAtOnce) {
    Run("StartFadeIn(0, 0xFF0000)");
    EXPECT_EQ(level->GetScriptFadeKind(), CLevel::SCRIPT_FADE_IN);
    EXPECT_EQ(level->GetScriptFadeColor(), 0xFF0000u);
    EXPECT_EQ(level->GetScriptFadeTimeLeft(), 0);
    EXPECT_EQ(level->GetScriptFadeAlpha(), 0) << "faded in: the scene shows";
    Run("StartFadeOut(0, 0)");
    // With no time to run, a fade takes its final alpha at once: 0 for a fade in, 255 for a fade
    // out.
    EXPECT_EQ(level->GetScriptFadeAlpha(), 255);
    Run("StartFadeOut(1000, 0)");
    EXPECT_EQ(level->GetScriptFadeDuration(), 1000);
    // No update runs between the command and this check, so a 1000 ms fade out is still at its
    // starting alpha.
    EXPECT_EQ(level->GetScriptFadeAlpha(), 0);
}

TEST_F(ControlCommandTest, StartCinematicEntersTheCutSceneModeWithItsSkipButton) {
    Run("StartCinematic(false)");
    EXPECT_EQ(level->GetSkipMode(), 1);
    // Only the target is set at once.
    EXPECT_EQ(level->GetLetterbox().target, CLevel::kLetterboxClosedMs);
    Run("ForceInterfaceInCinematic(true)");
    EXPECT_TRUE(level->IsInterfaceForcedInCutscenes());
    Run("EndCinematic()");
    EXPECT_EQ(level->GetLetterbox().target, 0);
    // Ending the cut scene also drops the forced interface, so a script has to ask for it again in
    // the next one.
    EXPECT_FALSE(level->IsInterfaceForcedInCutscenes());
    Run("StartCinematic(true)");
    // The argument is the reverse of the mode: false gives skip mode 1, true gives 0.
    EXPECT_EQ(level->GetSkipMode(), 0);
}

} // namespace
