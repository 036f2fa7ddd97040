// The connection-lost screen: the message of each kind, and the way back to the main menu, which acts once
// and loads the menus afresh when there is no main menu to go back to.
#include "Screens/CConnectionLostState.h"

#include "Menu/CMenuManager.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include <gtest/gtest.h>

namespace {

TEST(CConnectionLostStateTest, EachKindHasItsMessageAndTheOthersNone) {
    const struct {
        int32_t kind;
        int32_t message;
    } cases[] = {{0, -1}, {1, 766}, {2, 765}, {3, 768}, {4, 769}, {5, 475}, {6, -1}, {-1, -1}};
    for (const auto& entry : cases) {
        EXPECT_EQ(CConnectionLostState::MessageOf(entry.kind), entry.message) << entry.kind;
    }
}

TEST(CConnectionLostStateTest, ReturningToTheMainMenuActsOnceAndDropsTheRest) {
    int exits = 0; // before the game, whose end exits what is left on the stack
    CMenuManager menus;
    ScreensTestGame game;
    CStateStack& stack = game.Stack();
    auto* mainMenu = new CountingState(&exits, StateTypeId::kMainMenu);
    stack.PushState(mainMenu);
    stack.PushState(new CountingState(&exits, StateTypeId::kKelvo));
    auto* lost = new CConnectionLostState(2);
    stack.PushState(lost);
    lost->OnCommand("Other");
    lost->OnCommand("ReturnToMainMenu");
    lost->OnCommand("ReturnToMainMenu");
    stack.UpdateTop();
    EXPECT_EQ(stack.GetTop(), mainMenu);
    EXPECT_EQ(exits, 1) << "only the state between";
    stack.UpdateTop();
    EXPECT_EQ(mainMenu->updates, 1) << "the main menu runs on";
}

TEST(CConnectionLostStateTest, WithoutAMainMenuBelowTheMenusLoadAfresh) {
    CMenuManager menus;
    ScreensTestGame game;
    CStateStack& stack = game.Stack();
    stack.PushState(new CountingState(nullptr, StateTypeId::kGameplay));
    auto* lost = new CConnectionLostState(5);
    stack.PushState(lost);
    lost->OnCommand("ReturnToMainMenu");
    stack.UpdateTop();
    EXPECT_EQ(stack.GetTopIndex(), 0);
    EXPECT_TRUE(stack.GetTop()->IsType(CMenuLoadingState::kTypeId));
}

} // namespace
