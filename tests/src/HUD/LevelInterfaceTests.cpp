#include "HUD/CButtonSpr.h"
#include "HUD/CHud.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelInterfaceReduced.h"
#include "HudTestSupport.h"
#include "Level/CLevel.h"
#include "Screens/CGameSettings.h"

#include <gtest/gtest.h>

namespace {

// The level's seven schemes, as the interfaces take them.
class LevelInterfaceTest : public ::testing::Test {
protected:
    LevelInterfaceTest() {
        for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
            owned.push_back(CControlScheme::Create(index));
            schemes.push_back(owned.back().get());
        }
    }
    ~LevelInterfaceTest() override {
        CLevel::SetLevelTimer(-1.0f);
        CLevel::SetLevelTimerPaused(false);
    }

    ScreenSizeScope screen{480, 320};
    CGameSettings settings;
    std::vector<std::unique_ptr<CControlScheme>> owned;
    std::vector<CControlScheme*> schemes;
    CHud hud;
};

} // namespace

// Kinds 0 to 4 take schemes 0 to 4, kind 5 the seventh scheme; any other kind is stored as 0.
TEST_F(LevelInterfaceTest, TheControlKindChoosesTheScheme) {
    CLevelInterfaceReduced view(nullptr, schemes, &hud, false);
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {4, 4}, {5, 6}, {9, 0}, {-1, 0}};
    for (const auto& [kind, scheme] : cases) {
        view.SetControlScheme(kind);
        EXPECT_EQ(view.GetControlScheme(), schemes[static_cast<size_t>(scheme)]) << kind;
        EXPECT_EQ(settings.controlScheme, kind == 9 || kind == -1 ? 0 : kind) << kind;
    }
    // With the device flag the reduced view takes scheme 0 whatever the setting.
    settings.controlScheme = 2;
    CLevelInterfaceReduced device(nullptr, schemes, &hud, true);
    EXPECT_EQ(device.GetControlScheme(), schemes[0]);
}

// Reset pops every saved state, so the controls end as the oldest push saved them; a stray pop does nothing.
TEST_F(LevelInterfaceTest, ResetRestoresTheFirstPushedState) {
    settings.controlScheme = 2;
    CLevelInterfaceReduced view(nullptr, schemes, &hud, false);
    CControlScheme* scheme = view.GetControlScheme();
    scheme->Activate(true);
    scheme->EnableJumpControl(false);
    const CControlScheme::EnabledStates first = scheme->GetEnabledStates();
    view.PushState();
    scheme->EnableMoveControl(false);
    view.PushState();
    scheme->Activate(false);
    view.PushState();
    scheme->EnableRushControl(true);
    CLevel::SetLevelTimer(12.0f);

    view.Reset();
    EXPECT_EQ(view.GetSavedStateCount(), 0u);
    EXPECT_EQ(scheme->GetEnabledStates(), first);
    EXPECT_LT(CLevel::GetLevelTimer(), 0.0f);
    view.PopState();
    EXPECT_EQ(scheme->GetEnabledStates(), first);
}

// A 3 s countdown ticks as it passes below 3, 2 and 1 second, not below 0, and then stops; a paused one
// holds its value.
TEST_F(LevelInterfaceTest, TheCountdownTicksEachWholeSecond) {
    SoundLog sounds;
    CLevel::SetLevelTimer(3.0f);
    std::vector<std::string> shown;
    for (int frame = 0; frame < 9; ++frame) {
        shown.push_back(CLevelInterface::FormatTimeCounter(CLevel::GetLevelTimer()));
        CLevelInterface::UpdateTimeCounter(500);
    }
    EXPECT_EQ(sounds.played, std::vector<std::string>(3, "sfx_ui_time_counter"));
    EXPECT_EQ(shown, (std::vector<std::string>{"00:03", "00:02", "00:02", "00:01", "00:01", "00:00", "00:00", "", ""}));

    CLevel::SetLevelTimer(10.0f);
    CLevel::SetLevelTimerPaused(true);
    CLevelInterface::UpdateTimeCounter(4000);
    EXPECT_EQ(CLevel::GetLevelTimer(), 10.0f);
    CLevel::SetLevelTimerPaused(false);
    CLevelInterface::UpdateTimeCounter(4000);
    EXPECT_FLOAT_EQ(CLevel::GetLevelTimer(), 6.0f);

    EXPECT_EQ(CLevelInterface::FormatTimeCounter(75.0f), "01:15");
    EXPECT_EQ(CLevelInterface::FormatTimeCounter(754.9f), "12:34");
}

// Shown, the normal view switches its scheme on and the HUD's parts with it; its own controls are saved with
// the state stack and given back.
TEST_F(LevelInterfaceTest, TheNormalViewShowsAndSavesItsControls) {
    settings.controlScheme = 5;
    CLevelInterfaceNormal view(nullptr, schemes, &hud);
    EXPECT_EQ(view.GetControlScheme(), schemes[6]);
    view.SetActive(true);
    EXPECT_TRUE(hud.IsShown());
    EXPECT_TRUE(hud.IsGrenadeButtonShown());
    EXPECT_FALSE(hud.AreWeaponsShown()); // no player object offers weapons
    EXPECT_TRUE(view.GetControlScheme()->GetPowersControl()->IsEnabled());

    view.ShowUseButton(true);
    EXPECT_EQ(view.GetUseButton()->GetY(), 160 + 100);
    view.OnDialogueShown();
    EXPECT_EQ(view.GetUseButton()->GetY(), 160 + 20);

    // The saved bytes hold the selectors, the special-power button, the detonator, the consumables
    // selector and the release button; the use button is shown again by whoever wants it.
    view.GetDetonatorButton()->SetEnabled(true);
    view.PushState();
    view.SetActive(false);
    EXPECT_FALSE(hud.IsShown());
    EXPECT_FALSE(view.GetUseButton()->IsEnabled());
    EXPECT_FALSE(view.GetDetonatorButton()->IsEnabled());
    EXPECT_FALSE(view.GetControlScheme()->GetJumpControl()->IsEnabled());
    view.PopState();
    EXPECT_TRUE(hud.IsShown());
    EXPECT_TRUE(hud.IsGrenadeButtonShown());
    EXPECT_TRUE(view.GetDetonatorButton()->IsEnabled());
    EXPECT_TRUE(view.GetControlScheme()->GetJumpControl()->IsEnabled());
}

// The normal view's record holds the consumables selector and the special-power button; the controls side
// mirrors the selector once per change.
TEST_F(LevelInterfaceTest, TheNormalViewLayoutAndSide) {
    CLevelInterfaceNormal view(nullptr, schemes, &hud);
    tools::StringWriteFile file;
    ASSERT_TRUE(view.SaveLayout(file));
    // (480 - 75, 320 - 70) and (480 - 50, 320 - 70 - 93).
    EXPECT_EQ(file.getBytes(), std::string("\x95\x01\xFA\x00\xAE\x01\x9D\x00", 8));

    view.SetControlsSide(true);
    view.SetControlsSide(true);
    EXPECT_EQ(view.GetConsumablesSelector()->GetX(), 75);
    view.ResetControlPositions();
    EXPECT_EQ(view.GetConsumablesSelector()->GetX(), 75);
    view.GetSpecialPowerButton()->SetX(3);
    ASSERT_TRUE(view.LoadLayout(*ReadBytes(file.getBytes())));
    EXPECT_EQ(view.GetConsumablesSelector()->GetX(), 405);
    EXPECT_EQ(view.GetSpecialPowerButton()->GetX(), 430);
    // The reduced view has no record.
    CLevelInterfaceReduced reduced(nullptr, schemes, &hud, false);
    tools::StringWriteFile none;
    EXPECT_TRUE(reduced.SaveLayout(none));
    EXPECT_TRUE(none.getBytes().empty());
}
