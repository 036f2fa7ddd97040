/*
 * Drives the static Timer with a hand-stepped microsecond clock and checks the virtual millisecond
 * time it derives at each tick. The fixture installs the clock and resets the timer before each
 * test, since anchor, speed and stop count are shared by the whole process. The tests then
 * alternate real-time steps, ticks and timer calls. A last test, outside the fixture, reads the
 * default clock instead.
 */
#include "vantor/os/Timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

namespace {

using vantor::os::Timer;

// A real-time source the tests step by hand.
uint64_t g_nowUs = 0;
uint64_t steppedClock() {
    return g_nowUs;
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts at 5000 seconds, far enough from zero that the tests can step the unsigned clock
        // back by up to an hour without wrapping it.
        g_nowUs = 5'000'000'000ull;
        Timer::setClock(steppedClock);
        // Reset comes after the clock is installed, so virtual time 0 is anchored to the stepped
        // clock and not to the real one.
        Timer::reset();
    }
    void TearDown() override {
        Timer::reset();
        Timer::setClock(nullptr);
    }
    // Moves real time on and ticks, as a frame does.
    static void frameAfter(uint64_t ms) {
        g_nowUs += ms * 1000;
        Timer::tick();
    }
};

TEST_F(TimerTest, VirtualTimeAdvancesOnlyAtTicks) {
    frameAfter(40);
    EXPECT_EQ(Timer::getTime(), 40u);
    // Real time moves by 500 ms without a tick, so the virtual time stays 40 until the tick below
    // makes it 540.
    g_nowUs += 500'000;
    EXPECT_EQ(Timer::getTime(), 40u);
    Timer::tick();
    EXPECT_EQ(Timer::getTime(), 540u);
    EXPECT_EQ(Timer::getRealTime(), 5'000'540u);
    EXPECT_EQ(Timer::getMicroseconds(), 5'000'540'000u);
}

TEST_F(TimerTest, SetTimeReanchorsAndAnswersTheStaticTimeUntilTheNextTick) {
    frameAfter(300);
    Timer::setTime(1000);
    EXPECT_EQ(Timer::getTime(), 1000u);
    frameAfter(25);
    EXPECT_EQ(Timer::getTime(), 1025u);
}

TEST_F(TimerTest, StopsNestAndTheMatchingStartResumesFromTheFirstStop) {
    frameAfter(100);
    Timer::stopTimer();
    frameAfter(50);
    Timer::stopTimer();
    frameAfter(50);
    // Two stops need two starts, so this first start leaves the timer stopped.
    Timer::startTimer();
    EXPECT_TRUE(Timer::isStopped());
    frameAfter(50);
    EXPECT_EQ(Timer::getTime(), 100u);
    Timer::startTimer();
    EXPECT_FALSE(Timer::isStopped());
    // The 150 ms that passed since the first stop are dropped: time resumes at 100, and the next
    // 30 ms give 130.
    EXPECT_EQ(Timer::getTime(), 100u);
    frameAfter(30);
    EXPECT_EQ(Timer::getTime(), 130u);
}

TEST_F(TimerTest, StartingARunningTimerStopsItUntilAMatchingStop) {
    frameAfter(70);
    Timer::startTimer();
    EXPECT_TRUE(Timer::isStopped());
    frameAfter(70);
    EXPECT_EQ(Timer::getTime(), 0u) << "the static time is the time of the last anchoring";
    Timer::stopTimer();
    EXPECT_FALSE(Timer::isStopped());
}

TEST_F(TimerTest, SpeedScalesTimeFromTheMomentItIsSet) {
    struct Case {
        float speed;
        float storedSpeed;
        uint32_t after500ms;
    };
    // From 1000 ms, a 500 ms frame at speed 2 adds 1000 and at 0.5 adds 250. A negative speed is
    // stored as 0, which holds the time still without counting as stopped.
    const Case cases[] = {{2.0f, 2.0f, 2000}, {0.5f, 0.5f, 1250}, {-3.0f, 0.0f, 1000}, {0.0f, 0.0f, 1000}};
    for (const Case& c : cases) {
        Timer::reset();
        frameAfter(1000);
        Timer::setSpeed(c.speed);
        EXPECT_EQ(Timer::getSpeed(), c.storedSpeed);
        EXPECT_EQ(Timer::getTime(), 1000u);
        frameAfter(500);
        EXPECT_EQ(Timer::getTime(), c.after500ms) << "speed " << c.speed;
        EXPECT_FALSE(Timer::isStopped());
    }
}

TEST_F(TimerTest, AWallClockSetBackDoesNotWrapTheVirtualTime) {
    frameAfter(200);
    Timer::setTime(200);
    // The clock now lies 60 seconds before the anchor made by setTime, where a plain unsigned
    // difference would be huge.
    g_nowUs -= 60'000'000;
    Timer::tick();
    EXPECT_EQ(Timer::getTime(), 200u);
}

// A clock stepped back counts as no time passing: the frames after it count on from the time reached,
// nothing drops back to the last anchor or freezes until the clock catches up.
TEST_F(TimerTest, FramesAfterTheClockStepsBackCountOnFromTheTimeReached) {
    for (int frame = 0; frame < 3; ++frame) {
        frameAfter(16);
    }
    EXPECT_EQ(Timer::getTime(), 48u);
    g_nowUs -= 3'600'000'000ull;
    Timer::tick();
    EXPECT_EQ(Timer::getTime(), 48u);
    for (int frame = 0; frame < 600; ++frame) {
        frameAfter(16);
    }
    // The 600 frames cover 9.6 seconds, far less than the hour taken away, so a timer waiting for
    // the old clock value would still answer 48.
    EXPECT_EQ(Timer::getTime(), 48u + 600u * 16u);
}

uint64_t monotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// Without a test clock the engine reads the monotonic clock, which setting the wall clock never moves.
TEST(TimerSource, RealTimeFollowsTheMonotonicClock) {
    Timer::setClock(nullptr);
    const uint64_t before = monotonicMicroseconds();
    const uint64_t engine = Timer::getMicroseconds();
    const uint64_t realMs = Timer::getRealTime();
    const uint64_t after = monotonicMicroseconds();
    // The engine's readings are taken between two of the test's own, which bound them without any
    // tolerance. Dividing both bounds down to whole milliseconds keeps that order.
    EXPECT_GE(engine, before);
    EXPECT_LE(engine, after);
    EXPECT_GE(realMs, before / 1000);
    EXPECT_LE(realMs, after / 1000);
}

} // namespace
