// The message notice: its text kept whole below 1,024 bytes and cut beyond; the game two below keeps running
// unless the ranks screen is right below; the OK button pops the notice only while it is on top.
#include "Screens/CMessageNoticeState.h"

#include "HUD/CButtonSpr.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class CMessageNoticeStateTest : public ::testing::Test {
protected:
    ScreensTestGame game;
};

TEST(CMessageNoticeStateTextTest, TheTextIsKeptWholeUpTo1023BytesAndCutBeyond) {
    const struct {
        size_t length;
        size_t kept;
    } cases[] = {{0, 0}, {12, 12}, {1023, 1023}, {1024, 1023}, {5000, 1023}};
    for (const auto& entry : cases) {
        const std::string text(entry.length, 'x');
        const CMessageNoticeState notice(text.c_str());
        EXPECT_EQ(std::strlen(notice.GetText()), entry.kept) << entry.length;
    }
    EXPECT_STREQ(CMessageNoticeState(nullptr).GetText(), "");
}

TEST_F(CMessageNoticeStateTest, TheGameTwoBelowRunsOnUnlessTheRanksScreenIsRightBelow) {
    const struct {
        int typeBelow;
        int gameUpdates;
    } cases[] = {{StateTypeId::kPauseMenu, 1}, {StateTypeId::kMatchResults, 0}};
    for (const auto& entry : cases) {
        CStateStack& stack = game.Stack();
        auto* level = new CountingState();
        stack.PushState(level);
        stack.PushState(new CountingState(nullptr, entry.typeBelow));
        stack.PushState(new CMessageNoticeState("friend request sent"));
        stack.UpdateTop();
        EXPECT_EQ(level->updates, entry.gameUpdates) << entry.typeBelow;
        stack.Clear();
    }
}

TEST_F(CMessageNoticeStateTest, OkPopsTheNoticeOnlyWhileItIsOnTop) {
    CStateStack& stack = game.Stack();
    stack.PushState(new CountingState());
    stack.PushState(new CountingState());
    auto* notice = new CMessageNoticeState("hello");
    stack.PushState(notice);
    ASSERT_NE(notice->GetOkButton(), nullptr);
    // Covered by another screen, a press is not taken.
    auto* cover = new CountingState();
    stack.PushState(cover);
    notice->GetOkButton()->SetActivationForced(true);
    notice->Update();
    EXPECT_EQ(stack.GetTop(), cover);
    stack.PopState();
    stack.UpdateTop();
    EXPECT_EQ(stack.GetTopIndex(), 1);
}

} // namespace
