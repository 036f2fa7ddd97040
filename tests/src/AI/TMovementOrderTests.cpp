/*
 * Checks the timing and state of a movement order on its own, with no game world around it.
 * Starting an order sets its current speed and loads its countdowns; each tick, in milliseconds,
 * then moves the speed and runs the countdowns down. Due checks read those countdowns, and the
 * restart calls reload them.
 */
#include "AI/TMovementOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TMovementOrder, TheCurrentSpeedMovesTowardsTheSpeedWithoutOvershooting) {
    const struct {
        float start;
        std::vector<float> expected;
    } cases[] = {{0.0f, {1.0f, 2.0f, 3.0f, 3.0f}}, {5.0f, {4.0f, 3.0f, 3.0f}}, {2.5f, {3.0f, 3.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        TMovementOrder order(TMovementOrder::PATROL);
        order.SetAcceleration(2.0f);
        order.SetSpeed(3.0f);
        order.Start(c.start);
        for (float expected : c.expected) {
            // At acceleration 2 a tick of 500 ms changes the speed by 1, up or down. From 2.5 a
            // full step would give 3.5, so it is cut to 3.
            order.Tick(500);
            EXPECT_FLOAT_EQ(order.GetCurrentSpeed(), expected);
        }
    }
}

TEST(TMovementOrder, CountdownsRunOnlyOnceStartedAndStopAtZeroOrBelow) {
    TMovementOrder order(TMovementOrder::MOVE_IN_TARGET_RANGE);
    order.SetReevaluationInterval(300);
    order.SetReevaluationIdle(500);
    order.Tick(1000);
    EXPECT_FALSE(order.IsReevaluationDue());
    EXPECT_FALSE(order.IsIdleReevaluationDue());
    order.Start(0.0f);
    order.Tick(200);
    EXPECT_FALSE(order.IsReevaluationDue());
    order.Tick(200);
    EXPECT_TRUE(order.IsReevaluationDue());
    // 300 - 200 - 200 leaves -100: the overshoot is kept, not clamped to zero.
    EXPECT_EQ(order.reevaluationCountdown, -100);
    EXPECT_FALSE(order.IsIdleReevaluationDue());
    order.Tick(200);
    // Once at or below zero a countdown stands still, while the idle one runs on from 100 to -100.
    EXPECT_EQ(order.reevaluationCountdown, -100);
    EXPECT_TRUE(order.IsIdleReevaluationDue());
    order.RestartCountdowns();
    EXPECT_FALSE(order.IsReevaluationDue());
    EXPECT_FALSE(order.IsIdleReevaluationDue());
}

TEST(TMovementOrder, AnIntervalOfZeroIsNeverDueAndNotReloaded) {
    TMovementOrder order(TMovementOrder::EVADE);
    order.SetReevaluationIdle(100);
    order.Start(0.0f);
    order.Tick(200);
    EXPECT_FALSE(order.IsReevaluationDue());
    EXPECT_TRUE(order.IsIdleReevaluationDue());
    order.RestartCountdowns(); // no interval: nothing reloads
    // The idle time of 100 is set, yet the joint restart skips it too when the interval is zero;
    // only the idle restart reloads it.
    EXPECT_TRUE(order.IsIdleReevaluationDue());
    order.RestartIdleCountdown();
    EXPECT_FALSE(order.IsIdleReevaluationDue());
}

// Times are kept in 32 bits: a long interval still comes due.
TEST(TMovementOrder, AnIntervalBeyond32767MsComesDue) {
    TMovementOrder order(TMovementOrder::PATROL);
    order.SetReevaluationInterval(40000);
    order.Start(0.0f);
    order.Tick(39999);
    EXPECT_FALSE(order.IsReevaluationDue());
    // This takes the last millisecond, and a countdown of exactly zero is already due.
    order.Tick(1);
    EXPECT_TRUE(order.IsReevaluationDue());
}

TEST(TMovementOrder, ANewOrderIsEmptyButItsTypeAndCopiesItsLists) {
    TMovementOrder order(TMovementOrder::MOVE_AROUND_TARGET);
    EXPECT_EQ(order.GetType(), 6);
    EXPECT_FALSE(order.IsStarted());
    EXPECT_FALSE(order.IsFinished());
    EXPECT_EQ(order.GetTarget(), nullptr);
    order.SetWinding(true);
    order.SetScrambleDirections(true);
    order.SetWinding(false);
    EXPECT_FALSE(order.IsWinding());
    EXPECT_TRUE(order.IsScrambleDirections());
    order.directionYaw = {10.0f, 20.0f};
    TMovementOrder copy = order;
    // Emptying the source after the copy proves that the copy holds its own list.
    order.directionYaw.clear();
    EXPECT_EQ(copy.directionYaw.size(), 2u);
    copy.MarkFinished();
    EXPECT_TRUE(copy.IsFinished());
}

} // namespace
