#include "Game/PurchaseStepRelay.h"

#include "GameThread/GameThreadState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Frames back to back on a game thread that takes the frame mutex again at once: every tick still gets its
// step, with its own time, and never while a frame runs. Trying the mutex alone lost most of these steps.
TEST(PurchaseStepRelay, EveryTickStepsBetweenFramesThatRunBackToBack) {
    CreateFrameMutexes();
    std::atomic<bool> inFrame{false};
    std::atomic<bool> stop{false};
    std::vector<int32_t> steps;
    int stepsDuringAFrame = 0;
    PurchaseStepRelay relay([&](int32_t elapsedMs) {
        steps.push_back(elapsedMs);
        stepsDuringAFrame += inFrame.load() ? 1 : 0;
    });
    std::thread game([&] {
        while (!stop.load()) {
            LockFrameMutex();
            inFrame.store(true);
            std::this_thread::yield();
            inFrame.store(false);
            UnlockFrameMutex();
            relay.LetWaitingTickIn();
        }
    });
    std::vector<int32_t> ticks;
    for (int32_t tick = 1; tick <= 20; ++tick) {
        relay.Tick(tick);
        ticks.push_back(tick);
    }
    stop.store(true);
    game.join();
    EXPECT_EQ(steps, ticks);
    EXPECT_EQ(stepsDuringAFrame, 0);
    DestroyFrameMutexes();
}

// A frame that holds the mutex until it is stopped (a level script running until the ending stops it): a tick
// waiting for the mutex gives its step up once the run is ending, while the frame still holds the mutex, so the
// main thread gets to the termination that stops the frame.
TEST(PurchaseStepRelay, AWaitingTickGivesItsStepUpWhenTheRunEnds) {
    CreateFrameMutexes();
    std::atomic<bool> ending{false};
    std::atomic<bool> frameHolds{false};
    std::atomic<bool> frameMayEnd{false};
    int steps = 0;
    PurchaseStepRelay relay([&](int32_t) { ++steps; }, [&] { return ending.load(); });
    std::thread game([&] {
        LockFrameMutex();
        frameHolds.store(true);
        while (!frameMayEnd.load()) {
            std::this_thread::yield();
        }
        UnlockFrameMutex();
    });
    while (!frameHolds.load()) {
        std::this_thread::yield();
    }
    std::atomic<bool> tickReturned{false};
    std::thread signal([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ending.store(true);
        // A tick that never gives up would wait for ever: the frame ends after a while so that the test fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!tickReturned.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        frameMayEnd.store(true);
    });
    relay.Tick(16);
    const bool frameStillHeld = !frameMayEnd.load();
    tickReturned.store(true);
    frameMayEnd.store(true);
    signal.join();
    game.join();
    EXPECT_TRUE(frameStillHeld);
    EXPECT_EQ(steps, 0);
    // Once the mutex is free the step runs again, also while the run ends.
    relay.Tick(16);
    EXPECT_EQ(steps, 1);
    DestroyFrameMutexes();
}

} // namespace
