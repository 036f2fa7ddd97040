// The mission-failed screen: a second's fade with both buttons disabled, then the buttons; the restart
// chosen leaves the screen once; a quit taken back leaves both buttons to choose again.
#include "Screens/CMissionFailedState.h"

#include "Device/ScreenSize.h"
#include "HUD/CAnimButton.h"
#include "HUD/CButton.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Level/ILevelHost.h"
#include "Screens/CConfirmDialogState.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"
#include "tests/src/Screens/WrittenSheet.h"

#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The texts of the labels by their ids.
class LabelTexts : public ILevelHost {
public:
    std::string GetText(int32_t textId) const override { return "text " + std::to_string(textId); }
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
};

// The chat board with the button frame (27, 100 x 30) and the three button animations on it, each of one frame,
// so an activation has played out as soon as it starts.
class MissionFailedButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedWidth = ScreenWidth;
        savedHeight = ScreenHeight;
        ScreenWidth = 480;
        ScreenHeight = 320;
        tools::SpriteSheet source;
        source.images = {"a.png"};
        source.modules = {{0, 0, 100, 30}};
        uint16_t button = 0;
        for (int frame = 0; frame <= 27; ++frame) {
            button = source.AddFrame({{0, 0, 0, 0}});
        }
        source.AddAnimation({{button, 1}});
        source.AddAnimation({{button, 1}});
        source.AddAnimation({{button, 1}});
        ASSERT_TRUE(AdoptWrittenSheet(sprites, "Chatboard.bsprite", source));
        SetLevelHost(&texts);
    }
    void TearDown() override {
        SetLevelHost(nullptr);
        ScreenWidth = savedWidth;
        ScreenHeight = savedHeight;
    }

    // A finger taps the button in the middle of its touch rectangle.
    static void Tap(CButton& button) {
        const CTouchZone::Rect& rect = button.GetTouchRect();
        const CTouchZone::Point middle{static_cast<int16_t>((rect.x0 + rect.x1) / 2),
                                       static_cast<int16_t>((rect.y0 + rect.y1) / 2)};
        const int finger = 0;
        button.OnTouchBegan(middle, &finger);
        button.OnTouchEnded(middle, &finger);
    }

    LabelTexts texts;
    CSpriteManager sprites;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};

TEST_F(MissionFailedButtonsTest, RestartStandsAboveTheCentreAndQuitBelowItWithTheirLabels) {
    CMissionFailedState state;
    ASSERT_EQ(state.Enter(), 1);
    ASSERT_EQ(state.GetButtons().GetCount(), 2);
    const struct {
        int index;
        int32_t x;
        int32_t y;
        const char* label;
    } cases[] = {
        {CMissionFailedState::kRestartButton, 240 - 50, 160 - 15 - 5, "text 770"},
        {CMissionFailedState::kQuitButton, 240 - 50, 160 + 15 + 5, "text 300"},
    };
    for (const auto& entry : cases) {
        const auto* button = dynamic_cast<const CAnimButton*>(state.GetButtons().Get(entry.index));
        ASSERT_NE(button, nullptr) << entry.index;
        EXPECT_EQ(button->GetHomeX(), entry.x) << entry.index;
        EXPECT_EQ(button->GetHomeY(), entry.y) << entry.index;
        EXPECT_EQ(button->GetText(), entry.label) << entry.index;
        EXPECT_EQ(button->GetSoundKind(), 2) << "stays in place when chosen";
        EXPECT_EQ(button->GetTouchRect().x1 - button->GetTouchRect().x0, 100) << entry.index;
    }
    state.Exit();
}

TEST_F(MissionFailedButtonsTest, AQuitTakenBackLeavesTheQuitButtonToTapAgain) {
    int exits = 0; // before the game, whose end exits what is left on the stack
    ScreensTestGame game;
    CStateStack& stack = game.Stack();
    stack.PushState(new CountingState(&exits, StateTypeId::kGameplay));
    auto* failed = new CMissionFailedState;
    stack.PushState(failed);
    failed->Step(static_cast<int32_t>(CMissionFailedState::kFadeMs));
    CButton& quit = *failed->GetButtons().Get(CMissionFailedState::kQuitButton);
    ASSERT_TRUE(quit.IsEnabled());
    for (int round = 0; round < 2; ++round) {
        Tap(quit);
        // The press shows, then the activation plays out and the confirmation comes up.
        for (int update = 0; update < 3 && stack.GetTop() == failed; ++update) {
            failed->Step(16);
        }
        ASSERT_NE(dynamic_cast<CConfirmDialogState*>(stack.GetTop()), nullptr) << round;
        // Cancelled: the confirmation leaves and the screen gets its buttons back.
        stack.PopState();
        ASSERT_EQ(stack.GetTop(), failed) << round;
        EXPECT_EQ(failed->GetButtons().GetSelected(), -1) << round;
    }
}

TEST_F(MissionFailedButtonsTest, TheButtonsWaitForTheFadeAndARestartPressedMeanwhileIsLost) {
    CMissionFailedState state;
    ASSERT_EQ(state.Enter(), 1);
    ASSERT_EQ(state.GetButtons().GetCount(), 2);
    // 100 ms frames: disabled through the ninth update, enabled on the tenth.
    for (int update = 1; update <= 9; ++update) {
        state.OnCommand("restart");
        state.Step(100);
        EXPECT_FALSE(state.GetButtons().Get(CMissionFailedState::kRestartButton)->IsEnabled()) << update;
        EXPECT_FALSE(state.IsLeaving()) << update;
    }
    state.Step(100);
    EXPECT_FLOAT_EQ(state.GetFadeMs(), 0.0f);
    EXPECT_TRUE(state.GetButtons().Get(CMissionFailedState::kRestartButton)->IsEnabled());
    EXPECT_TRUE(state.GetButtons().Get(CMissionFailedState::kQuitButton)->IsEnabled());
    // The presses made during the fade were not kept.
    state.Step(16);
    EXPECT_FALSE(state.IsLeaving());
    // Quit chooses no restart (its confirmation is another screen's); restart does, once.
    state.OnCommand("quit");
    state.Step(16);
    EXPECT_FALSE(state.IsLeaving());
    state.OnCommand("restart");
    state.Step(16);
    EXPECT_TRUE(state.IsLeaving());
    state.Exit();
    EXPECT_EQ(state.GetButtons().GetCount(), 0);
}

TEST(CMissionFailedStateTest, TheOverlayDarkensFromClearToItsEndColourOverTheFade) {
    const struct {
        int32_t elapsedMs;
        uint32_t colour;
    } cases[] = {
        {0, 0x00000000u},    // clear at the start
        {500, 0x640A0A0Au},  // half way: alpha 100, channels 10
        {1000, 0xC8141414u}, // the end colour
        {1500, 0xC8141414u}, // and no further
    };
    for (const auto& entry : cases) {
        CMissionFailedState state;
        state.Enter();
        state.Step(entry.elapsedMs);
        EXPECT_EQ(state.GetOverlayColour(), entry.colour) << entry.elapsedMs;
        state.Exit();
    }
}

} // namespace
