// The title splash: a finger going down dismisses it at the next update (a release alone does not), and its
// prompt blinks 500 ms on, 500 ms off.
#include "Screens/CTitleSplashState.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Screens/CMainMenuState.h"

#include "tests/support/MemoryFileDevice.h"

#include <gtest/gtest.h>

namespace {

// Puts a splash state over a main menu state on a real game's stack and checks which one is on top
// after each step. Touch only delivers the event; UpdateTop then lets the top state act on it, so
// a test can tell the touch from the update that follows. The prompt test needs no game, as
// IsPromptShown takes the elapsed milliseconds alone.
class CTitleSplashStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineDevice(device);
        game = GetGame();
        game->GetStateStack().PushState(new CMainMenuState);
        game->GetStateStack().PushState(new CTitleSplashState);
    }
    void TearDown() override {
        // The states go first, while the game and the device still exist; the device is unset
        // last.
        game->GetStateStack().Clear();
        DestroyGame();
        SetEngineDevice(nullptr);
    }

    void Touch(bool pressed) {
        EvTouchScreenPress touch;
        touch.pressed = pressed ? 1 : 0;
        events.PostEvent(touch);
        events.Update();
    }

    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    GlobalEventManager events;
    CGame* game = nullptr;
};

TEST_F(CTitleSplashStateTest, AFingerGoingDownDismissesTheSplashAtTheNextUpdate) {
    Touch(false);
    game->GetStateStack().UpdateTop();
    ASSERT_TRUE(game->GetStateStack().GetTop()->IsType(CTitleSplashState::kTypeId)) << "a release alone";
    Touch(true);
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CTitleSplashState::kTypeId));
    game->GetStateStack().UpdateTop();
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CMainMenuState::kTypeId));
    // A press after the dismissal leaves the main menu where it is, at index 0.
    Touch(true); // the splash no longer listens
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
}

TEST(CTitleSplashPrompt, ThePromptShowsInTheFirstHalfOfEachSecond) {
    // The cases sit on both sides of each switch: 499 and 500, then 999 and 1000.
    const struct {
        int32_t elapsedMs;
        bool shown;
    } cases[] = {{0, true}, {499, true}, {500, false}, {999, false}, {1000, true}, {1499, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(CTitleSplashState::IsPromptShown(c.elapsedMs), c.shown) << c.elapsedMs;
    }
}

} // namespace
