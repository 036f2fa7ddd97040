/*
 * Shows that what one CTimer changes another reads, since both work on the static os::Timer, fed
 * here by a microsecond clock stepped by hand.
 */
#include "vantor/CTimer.h"
#include "vantor/os/Timer.h"

#include <gtest/gtest.h>

namespace {

uint64_t g_nowUs = 0;
uint64_t steppedClock() {
    return g_nowUs;
}

TEST(CTimer, EveryInstanceDrivesTheOneEngineClock) {
    g_nowUs = 1'000'000;
    vantor::os::Timer::setClock(steppedClock);
    vantor::os::Timer::reset();
    vantor::Ptr<vantor::CTimer> timer(new vantor::CTimer);
    vantor::Ptr<vantor::CTimer> other(new vantor::CTimer);

    timer->setTime(500);
    g_nowUs += 100'000;
    timer->tick();
    EXPECT_EQ(other->getTime(), 600u);
    EXPECT_EQ(other->getRealTime(), 1'100u);
    timer->setSpeed(3.0f);
    EXPECT_EQ(other->getSpeed(), 3.0f);
    timer->stop();
    EXPECT_TRUE(other->isStopped());
    g_nowUs += 100'000;
    other->tick();
    EXPECT_EQ(timer->getTime(), 600u);
    timer->start();
    g_nowUs += 100'000;
    other->tick();
    // The stopped interval added nothing; the next 100 ms at speed 3 add 300, so 600 becomes 900.
    EXPECT_EQ(timer->getTime(), 900u);

    vantor::os::Timer::reset();
    // The clock is global, so the stepped one must not stay installed for later tests.
    vantor::os::Timer::setClock(nullptr);
}

} // namespace
