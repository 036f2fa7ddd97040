// The match-ended notice: per kind its message, its tracking event and whether it dims the game; its OK button
// leaves the menus loading alone on the stack.
#include "Screens/CMatchEndedNoticeState.h"

#include "Device/ScreenSize.h"
#include "HUD/CButtonSpr.h"
#include "Menu/CMenuManager.h"
#include "Screens/CMenuLoadingState.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include <gtest/gtest.h>

namespace {

TEST(CMatchEndedNoticeStateKindTest, EachKindHasItsMessageEventAndVeil) {
    const struct {
        int32_t kind;
        int32_t message;
        int32_t event;
        bool dimmed;
    } cases[] = {
        {0, 767, 28310, false}, {1, 766, 28694, true}, {2, 765, 28314, true},
        {3, 768, 28310, true},  {4, 769, 28310, true}, {5, 475, 28308, true},
        {6, 1242, 28310, true}, {7, -1, 28310, true},  {-1, -1, 28310, true},
    };
    for (const auto& entry : cases) {
        const CMatchEndedNoticeState notice(entry.kind);
        EXPECT_EQ(CMatchEndedNoticeState::MessageOf(entry.kind), entry.message) << entry.kind;
        EXPECT_EQ(CMatchEndedNoticeState::TrackingEventOf(entry.kind), entry.event) << entry.kind;
        EXPECT_EQ(notice.IsDimmed(), entry.dimmed) << entry.kind;
    }
    // Undimmed, the title sits 30 pixels from the top.
    EXPECT_EQ(CMatchEndedNoticeState(0).GetTitleY(), 30);
}

TEST(CMatchEndedNoticeStateFlowTest, OkLeavesTheMenusLoadingAloneOnTheStack) {
    int exits = 0; // before the game, whose end exits what is left on the stack
    CMenuManager menus;
    ScreensTestGame game;
    CStateStack& stack = game.Stack();
    stack.PushState(new CountingState(&exits));
    auto* notice = new CMatchEndedNoticeState(2);
    stack.PushState(notice);
    ASSERT_NE(notice->GetOkButton(), nullptr);
    stack.UpdateTop();
    EXPECT_EQ(stack.GetTop(), notice);
    notice->GetOkButton()->SetActivationForced(true);
    stack.UpdateTop();
    ASSERT_EQ(stack.GetTopIndex(), 0);
    EXPECT_TRUE(stack.GetTop()->IsType(CMenuLoadingState::kTypeId));
    EXPECT_EQ(exits, 1);
}

} // namespace
