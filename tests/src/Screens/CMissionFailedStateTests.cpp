// The mission-failed screen: a second's fade with both buttons disabled, then the buttons; the restart
// chosen leaves the screen once.
#include "Screens/CMissionFailedState.h"

#include "HUD/CButton.h"

#include <gtest/gtest.h>

namespace {

TEST(CMissionFailedStateTest, TheButtonsWaitForTheFadeAndARestartPressedMeanwhileIsLost) {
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
