/*
 * Feeds touch events straight into a touch pad and checks which it accepts and what it remembers.
 * The pad has ten slots and an order table whose leading entries name the active ones, so ending a
 * touch rearranges the table and leaves the slots in place. Unknown touches, surplus touches and
 * other event types are refused with false.
 */
#include "bkf/CoreEvent.h"
#include "bkf/input/TouchPad.h"

#include <gtest/gtest.h>

namespace {

using bkf::CoreEvent;
using bkf::TouchPad;

TEST(TouchPad, AnEleventhTouchIsRefusedUntilOneEnds) {
    TouchPad pad;
    for (int id = 100; id < 110; ++id) {
        EXPECT_TRUE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_BEGAN, id, static_cast<int16_t>(id), 1));
    }
    EXPECT_EQ(pad.GetActiveCount(), 10);
    EXPECT_FALSE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_BEGAN, 200, 0, 0));

    // Ending the third touch frees its slot: its order entry moves behind the active ones.
    const int freedSlot = pad.GetOrder(2);
    EXPECT_TRUE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_ENDED, 102, 5, 5));
    EXPECT_EQ(pad.GetActiveCount(), 9);
    EXPECT_EQ(pad.GetOrder(9), freedSlot);
    // Touch 109 stood at position 9 and now stands at 2, so the active order is not the order in
    // which touches began.
    EXPECT_EQ(pad.GetActiveSlot(2).touchId, 109); // the last active entry took its place
    EXPECT_EQ(pad.FindActive(102), -1);

    EXPECT_TRUE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_BEGAN, 200, 7, 8));
    EXPECT_EQ(pad.GetSlot(freedSlot).touchId, 200);
    EXPECT_EQ(pad.GetSlot(freedSlot).start.x, 7);
    // A reused slot starts afresh; the positions that touch 102 left in it must not show up in the
    // new touch's history.
    EXPECT_EQ(pad.GetSlot(freedSlot).historyLength, 0);
}

TEST(TouchPad, MovesAndEndsOfUnknownTouchesAreRefused) {
    TouchPad pad;
    EXPECT_FALSE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_MOVED, 1, 0, 0));
    EXPECT_FALSE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_ENDED, 1, 0, 0));
    ASSERT_TRUE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_BEGAN, 1, 0, 0));
    EXPECT_FALSE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_MOVED, 2, 0, 0));
    EXPECT_FALSE(pad.OnEvent(CoreEvent::IET_GAMEPAD_BUTTON_PRESSED, 1, 0, 0));
    EXPECT_EQ(pad.GetActiveCount(), 1);
}

TEST(TouchPad, ATouchKeepsItsStartAndItsLastSixtyPositions) {
    TouchPad pad;
    ASSERT_TRUE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_BEGAN, 42, -3, 4));
    for (int16_t i = 0; i < 70; ++i) {
        ASSERT_TRUE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_MOVED, 42, i, static_cast<int16_t>(-i)));
    }
    const TouchPad::Slot& slot = pad.GetActiveSlot(0);
    EXPECT_EQ(slot.start.x, -3);
    EXPECT_EQ(slot.start.y, 4);
    ASSERT_EQ(slot.historyLength, TouchPad::kHistorySize);
    for (int n = 0; n < TouchPad::kHistorySize; ++n) {
        // Of the 70 moves the last 60 remain: moves 0 to 9 have dropped out, so entry n holds 10 +
        // n, up to 69.
        EXPECT_EQ(slot.GetHistory(n).x, 10 + n);
        EXPECT_EQ(slot.GetHistory(n).y, -(10 + n));
    }
    // The end is the newest position.
    ASSERT_TRUE(pad.OnEvent(CoreEvent::IET_TOUCHPAD_ENDED, 42, 99, 98));
    // The ended touch is no longer active, so its slot is reached through the order table, where
    // it still stands first.
    EXPECT_EQ(pad.GetSlot(pad.GetOrder(0)).GetHistory(TouchPad::kHistorySize - 1).x, 99);
    EXPECT_EQ(pad.GetActiveCount(), 0);
}

} // namespace
