// The screen stack driven by screen commands: pushes, steps back, pop-ups, closing screens, the queue,
// and updates asked for while an update runs.
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"

#include "RecordingMenuObjects.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menutest {
namespace {

using ::testing::ElementsAre;

class MenuNavigationTest : public MenuObjectTest {
protected:
    void SetUp() override {
        MenuObjectTest::SetUp();
        for (const int32_t id : {1, 2, 3, 12}) {
            screens.push_back(AddScreen(id));
        }
    }
    // The stack's screen ids, bottom first.
    std::vector<int32_t> StackIds() const {
        std::vector<int32_t> ids;
        for (const CMenuScreen* screen : manager->GetStack()) {
            ids.push_back(screen->GetId());
        }
        return ids;
    }
    // The target levels of the stacked screens, bottom first.
    std::vector<int32_t> Targets() const {
        std::vector<int32_t> levels;
        for (const CMenuScreen* screen : manager->GetStack()) {
            levels.push_back(screen->GetTargetLevel());
        }
        return levels;
    }
    // Lets the cards reach their levels.
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            manager->Update(16);
        }
    }

    std::vector<RecordingScreen*> screens;
    vantor::testing::ScopedCapturingLogSink log;
};

TEST_F(MenuNavigationTest, GotoCommandsPushStoreOrStepBack) {
    manager->ExecuteCommand("goto_screen:1");
    manager->ExecuteCommand("goto_screen:12abc");
    Settle();
    EXPECT_THAT(StackIds(), ElementsAre(1, 12));
    EXPECT_THAT(Targets(), ElementsAre(2, 1));

    // A negative id other than -1 is only stored.
    manager->ExecuteCommand("goto_screen:-7");
    EXPECT_TRUE(manager->HasDeferredRequest());
    EXPECT_EQ(manager->GetDeferredScreenId(), 7);
    // "prev_screen" must match exactly; an id naming no screen is ignored with a log line.
    manager->ExecuteCommand("prev_screen ");
    manager->ExecuteCommand("goto_screen:99");
    EXPECT_TRUE(log->contains("menus: goto_screen 99 names no screen; ignored\n"));
    EXPECT_THAT(Targets(), ElementsAre(2, 1));

    // -1 steps back: the top leaves and pops itself on arrival at level 0.
    manager->ExecuteCommand("goto_screen:-1");
    EXPECT_THAT(Targets(), ElementsAre(1, 0));
    Settle();
    EXPECT_THAT(StackIds(), ElementsAre(1));
    EXPECT_EQ(screens[0]->GetCurrentLevel(), 1);

    manager->ExecuteCommand("change_screen:3");
    Settle();
    EXPECT_THAT(StackIds(), ElementsAre(3));
}

// The screens' own way to a screen runs the menus' command at once: "goto_screen:<id>", "prev_screen" for -1.
TEST_F(MenuNavigationTest, GoingToAScreenByCommandRunsTheGotoCommandAtOnce) {
    manager->GoToScreenByCommand(1);
    manager->GoToScreenByCommand(12);
    Settle();
    EXPECT_THAT(StackIds(), ElementsAre(1, 12));
    manager->GoToScreenByCommand(-1);
    Settle();
    EXPECT_THAT(StackIds(), ElementsAre(1));
}

TEST_F(MenuNavigationTest, APopupMovesOnlyItselfAndStepsBackAlone) {
    manager->GoToScreen(1);
    Settle();
    manager->ExecuteCommand("popup_screen:2");
    EXPECT_TRUE(manager->IsPopupOpen());
    Settle();
    EXPECT_THAT(Targets(), ElementsAre(1, 1));

    // The top screen again only clears the pending flag.
    manager->QueueScreenCommand("popup_screen:2");
    EXPECT_TRUE(manager->IsCommandPending());
    manager->Update(16);
    EXPECT_FALSE(manager->IsCommandPending());
    EXPECT_THAT(StackIds(), ElementsAre(1, 2));

    // -1 lowers only the top's target and clears the flag.
    manager->QueueScreenCommand("popup_screen:-1");
    manager->Update(16);
    EXPECT_FALSE(manager->IsCommandPending());
    Settle();
    EXPECT_THAT(StackIds(), ElementsAre(1));
    EXPECT_THAT(Targets(), ElementsAre(1));
    EXPECT_FALSE(manager->IsPopupOpen());
}

TEST_F(MenuNavigationTest, AClosedScreenLeavesTheStackWhenPushedBack) {
    manager->GoToScreen(1);
    manager->GoToScreen(2);
    Settle();
    manager->SendCommand(2, "close_screen", 0);
    EXPECT_TRUE(screens[1]->IsClosing());
    manager->GoToScreen(3);
    // Only the closing top and the new screen move back; the screen below stays.
    Settle();
    EXPECT_THAT(StackIds(), ElementsAre(1, 3));
    EXPECT_THAT(Targets(), ElementsAre(2, 1));
    EXPECT_THAT(Calls(), ::testing::Contains("2 pop"));

    // A push without it moves every screen back.
    manager->GoToScreen(12);
    EXPECT_THAT(Targets(), ElementsAre(3, 2, 1));
}

TEST_F(MenuNavigationTest, AnUpdateAskedDuringAnUpdateRunsAfterTheOuterPass) {
    RecordingWidget* hook = AddWidget(*screens[0], 10);
    AddWidget(*screens[0], 11);
    manager->GoToScreen(1);
    Settle();
    bool asked = false;
    hook->onUpdate = [&](RecordingWidget&) {
        if (!asked) {
            asked = true;
            manager->GoToScreenById(2);
        }
    };
    Calls().clear();
    manager->Update(5);
    EXPECT_THAT(Calls(), ElementsAre("1 group update", "10 update 5", "11 update 5", "2 group update"));
    EXPECT_THAT(StackIds(), ElementsAre(1, 2));
    // SetScreen's own update completed the placement.
    EXPECT_EQ(screens[1]->GetCurrentLevel(), 1);
}

} // namespace
} // namespace menutest
