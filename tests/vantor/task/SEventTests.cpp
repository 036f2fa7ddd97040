/*
 * Checks the two ways to release a wait on an SEvent: signal() lets a single wait through and is
 * used up by it, while set() stays in force. The flags are read between the steps to show which
 * state is left behind. A wait time of 0 means no limit.
 */
#include "vantor/task/SEvent.h"

#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using vantor::task::SEvent;
using Clock = std::chrono::steady_clock;

using vesk::testing::eventually;

TEST(SEvent, AnEarlySignalIsKeptForTheNextWaitOnly) {
    SEvent event;
    event.signal();
    EXPECT_EQ(event.getFlags(), SEvent::EF_PENDING);
    EXPECT_TRUE(event.wait(0));
    EXPECT_EQ(event.getFlags(), 0);
    const auto start = Clock::now();
    EXPECT_FALSE(event.wait(30));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(event.getFlags(), 0); // the waiting flag is cleared again
}

TEST(SEvent, ASetEventReleasesEveryWaitForGood) {
    SEvent event;
    event.set();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(event.wait(0));
    }
    EXPECT_TRUE(event.getFlags() & SEvent::EF_SET);
}

TEST(SEvent, ASignalWakesABlockedWaiter) {
    SEvent event;
    bool woken = false;
    std::thread waiter([&] { woken = event.wait(0); });
    // The signal is held back until the waiter has announced itself, so that it meets a blocked
    // thread and not an early signal kept for later.
    ASSERT_TRUE(eventually([&] { return (event.getFlags() & SEvent::EF_WAITING) != 0; }));
    event.signal();
    waiter.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(event.getFlags(), 0); // the waiter consumed the signal
}

TEST(SEvent, SettingWakesAllBlockedWaiters) {
    SEvent event;
    int woken = 0;
    std::mutex lock;
    std::thread waiters[3];
    for (std::thread& waiter : waiters) {
        waiter = std::thread([&] {
            const bool signalled = event.wait(0);
            std::lock_guard<std::mutex> hold(lock);
            woken += signalled ? 1 : 0;
        });
    }
    // The flag shows only that at least one thread waits. A thread that arrives after set() passes
    // straight through, so the count is still 3.
    ASSERT_TRUE(eventually([&] { return (event.getFlags() & SEvent::EF_WAITING) != 0; }));
    event.set();
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(woken, 3);
}

} // namespace
