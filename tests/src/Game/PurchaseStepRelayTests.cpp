#include "Game/PurchaseStepRelay.h"

#include "GameThread/GameThreadState.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
