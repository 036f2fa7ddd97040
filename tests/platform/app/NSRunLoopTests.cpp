#include "platform/app/NSRunLoop.h"
#include "platform/app/NSThread.h"
#include "platform/app/NSTimer.h"
#include "platform/app/RunLoopClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::app::NSRunLoop;
using platform::app::NSThread;
using platform::app::NSTimer;
using platform::app::RunLoopClock;

// Every test runs on a fresh loop of its own under virtual time.
class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoopClock::useVirtualTime(100.0);
        NSRunLoop::setMainRunLoop(&loop);
    }
    void TearDown() override {
        loop.close();
        NSRunLoop::setMainRunLoop(nullptr);
        RunLoopClock::useSystemTime();
    }

    NSRunLoop loop;
};

TEST_F(RunLoopTest, RepeatingTimerFiresOncePerIntervalOnItsSchedule) {
    std::vector<double> firings;
    auto timer = NSTimer::timer(0.25, true, [&](NSTimer&) { firings.push_back(RunLoopClock::now()); });
    loop.addTimer(timer);
    loop.runUntilDate(101.0);
    EXPECT_EQ(firings, (std::vector<double>{100.25, 100.5, 100.75, 101.0}));
    EXPECT_DOUBLE_EQ(timer->fireDate(), 101.25);
}

TEST_F(RunLoopTest, LateRepeatingTimerFiresOnceAndSkipsMissedFirings) {
    int firings = 0;
    auto timer = NSTimer::timer(0.1, true, [&](NSTimer&) { ++firings; });
    loop.addTimer(timer);
    RunLoopClock::advance(0.55); // five firings missed while the loop was busy
    loop.runOnce(RunLoopClock::now());
    EXPECT_EQ(firings, 1);
    EXPECT_NEAR(timer->fireDate(), 100.6, 1e-9); // still on the original schedule
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndInvalidTimersNeverFire) {
    int oneShot = 0;
    int cancelled = 0;
    auto once = NSTimer::timer(0.1, false, [&](NSTimer&) { ++oneShot; });
    auto never = NSTimer::timer(0.1, true, [&](NSTimer&) { ++cancelled; });
    loop.addTimer(once);
    loop.addTimer(never);
    never->invalidate();
    loop.runUntilDate(101.0);
    EXPECT_EQ(oneShot, 1);
    EXPECT_FALSE(once->isValid());
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(RunLoopTest, TimerInvalidatedByAnEarlierCallbackInTheSamePassDoesNotFire) {
    std::shared_ptr<NSTimer> second;
    int secondFirings = 0;
    auto first = NSTimer::timer(0.1, false, [&](NSTimer&) { second->invalidate(); });
    second = NSTimer::timer(0.2, false, [&](NSTimer&) { ++secondFirings; });
    loop.addTimer(first);
    loop.addTimer(second);
    RunLoopClock::advance(0.3); // both are due in one pass, the first earlier
    loop.runOnce(RunLoopClock::now());
    EXPECT_EQ(secondFirings, 0);
}

TEST_F(RunLoopTest, FastRepeatingTimersCountAsFrameDrivers) {
    loop.addTimer(NSTimer::timer(1.0 / 60.0, true, [](NSTimer&) {}));
    loop.addTimer(NSTimer::timer(0.5, true, [](NSTimer&) {}));
    loop.runUntilDate(101.0 + 1.0 / 120.0);
    EXPECT_EQ(loop.frameDriverFirings(), 60u);
}

TEST_F(RunLoopTest, WhileAnotherThreadDrivesVirtualTimeAWaitingLoopSleepsUntilTheClockReachesItsTimer) {
    double firedAt = 0.0;
    loop.addTimer(NSTimer::timer(0.5, false, [&](NSTimer&) { firedAt = RunLoopClock::now(); }));
    std::atomic<bool> fired{false};
    std::atomic<bool> driving{false};
    std::thread frames([&] {
        const RunLoopClock::Driver drivesTheClock;
        driving = true;
        // Steps of 0.3 s: the clock takes the values 100.3, 100.6, ... and never the timer's 100.5.
        while (!fired) {
            RunLoopClock::advance(0.3);
            std::this_thread::yield();
        }
    });
    while (!driving) {
        std::this_thread::yield();
    }
    while (firedAt == 0.0) {
        loop.runOnce();
    }
    fired = true;
    frames.join();
    EXPECT_GE(firedAt, 100.6 - 1e-9) << "the waiting loop moved the clock itself";
    // With the driver gone the loop moves the clock again.
    const double before = RunLoopClock::now();
    loop.runUntilDate(before + 2.0);
    EXPECT_DOUBLE_EQ(RunLoopClock::now(), before + 2.0);
}

// The thread that starts the frame thread hands driving over first: from then on no loop of another thread
// moves the clock, however late the frame thread gets to run, and the frames alone move it.
TEST_F(RunLoopTest, DrivingHandedOverBeforeTheFrameThreadStartsKeepsTheClockForItsFrames) {
    double firedAt = 0.0;
    loop.addTimer(NSTimer::timer(0.25, false, [&](NSTimer&) { firedAt = RunLoopClock::now(); }));
    RunLoopClock::handOverDriving();
    EXPECT_TRUE(RunLoopClock::isDrivenElsewhere());
    std::atomic<bool> loopRuns{false};
    std::atomic<bool> drivenElsewhereOnTheFrameThread{true};
    std::thread frames([&] {
        const RunLoopClock::Driver drivesTheClock{RunLoopClock::Driver::HandedOver{}};
        drivenElsewhereOnTheFrameThread = RunLoopClock::isDrivenElsewhere();
        while (!loopRuns) {
            std::this_thread::yield();
        }
        // One frame of 0.5 s: the timer's date passes inside it.
        RunLoopClock::advance(0.5);
    });
    loopRuns = true;
    while (firedAt == 0.0) {
        loop.runOnce();
    }
    frames.join();
    EXPECT_DOUBLE_EQ(firedAt, 100.5) << "the waiting loop moved the clock to its timer itself";
    EXPECT_FALSE(drivenElsewhereOnTheFrameThread.load());
    EXPECT_FALSE(RunLoopClock::isDrivenElsewhere());

    // A hand-over whose thread never started is withdrawn: the loop moves the clock again.
    RunLoopClock::handOverDriving();
    RunLoopClock::withdrawHandover();
    EXPECT_FALSE(RunLoopClock::isDrivenElsewhere());
    loop.runUntilDate(101.0);
    EXPECT_DOUBLE_EQ(RunLoopClock::now(), 101.0);
}

// Dates a run writes come from the calendar clock: under virtual time a fixed day plus the run's time.
TEST_F(RunLoopTest, TheCalendarIsAFixedDayPlusTheVirtualTime) {
    EXPECT_DOUBLE_EQ(RunLoopClock::calendarNow(), RunLoopClock::kVirtualCalendarStart + 100.0);
    RunLoopClock::advance(61.5);
    EXPECT_DOUBLE_EQ(RunLoopClock::calendarNow(), RunLoopClock::kVirtualCalendarStart + 161.5);
    RunLoopClock::useSystemTime();
    const auto wallClock = static_cast<double>(std::time(nullptr));
    EXPECT_NEAR(RunLoopClock::calendarNow(), wallClock, 2.0);
}

// While a transport is open a virtual run's frames follow the wall clock from the moment pacing began; the
// pacing is counted, so one transport closing leaves another's in force.
TEST_F(RunLoopTest, WallPacingMapsTheWallClockOntoVirtualTimeWhileATransportIsOpen) {
    EXPECT_FALSE(RunLoopClock::isWallPaced());
    RunLoopClock::beginWallPacing();
    RunLoopClock::beginWallPacing();
    ASSERT_TRUE(RunLoopClock::isWallPaced());
    const double pacedAtStart = RunLoopClock::wallPacedNow();
    EXPECT_GE(pacedAtStart, 100.0);
    EXPECT_LT(pacedAtStart, 101.0) << "the wall clock is mapped onto the virtual time pacing began at";

    timespec before{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    RunLoopClock::waitForWallPacedDate(pacedAtStart + 0.05);
    timespec after{};
    clock_gettime(CLOCK_MONOTONIC, &after);
    const double waited = static_cast<double>(after.tv_sec - before.tv_sec) +
                          static_cast<double>(after.tv_nsec - before.tv_nsec) * 1e-9;
    EXPECT_GE(waited, 0.04) << "an early frame waits for the wall clock";
    EXPECT_GE(RunLoopClock::wallPacedNow(), pacedAtStart + 0.05);
    RunLoopClock::waitForWallPacedDate(pacedAtStart); // a date already passed returns at once
    EXPECT_DOUBLE_EQ(RunLoopClock::now(), 100.0) << "only the frames move the virtual clock";

    RunLoopClock::endWallPacing();
    EXPECT_TRUE(RunLoopClock::isWallPaced());
    RunLoopClock::endWallPacing();
    RunLoopClock::endWallPacing(); // an extra end is ignored
    EXPECT_FALSE(RunLoopClock::isWallPaced());
    RunLoopClock::beginWallPacing();
    RunLoopClock::useSystemTime();
    EXPECT_FALSE(RunLoopClock::isWallPaced()) << "system time is never paced";
    RunLoopClock::endWallPacing();
}

TEST_F(RunLoopTest, FunctionsFromOtherThreadsRunInOrderOnTheLoop) {
    std::vector<int> order;
    std::atomic<bool> ranOnLoopThread{true};
    const pthread_t loopThread = pthread_self();
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            NSThread::performOnMainThread(
                [&, i] {
                    order.push_back(i);
                    ranOnLoopThread = ranOnLoopThread && pthread_equal(pthread_self(), loopThread);
                },
                false);
        }
    });
    poster.join();
    loop.runOnce(RunLoopClock::now());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(ranOnLoopThread.load());
}

TEST_F(RunLoopTest, WaitingPerformReturnsAfterTheLoopRanTheFunction) {
    std::atomic<bool> ran{false};
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        NSThread::performOnMainThread([&] { ran = true; }, true);
        returned = true;
    });
    // The loop waits for the queued function (no timers: it blocks until woken).
    while (!ran) {
        loop.runOnce();
    }
    caller.join();
    EXPECT_TRUE(returned.load());
}

TEST_F(RunLoopTest, WaitingPerformOnTheMainThreadRunsAtOnce) {
    bool ran = false;
    EXPECT_TRUE(NSThread::performOnMainThread([&] { ran = true; }, true));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(NSThread::isMainThread());
}

TEST_F(RunLoopTest, APassInsideAQueuedFunctionRunsWhatWasQueuedMeanwhile) {
    // A queued function or a timer may run passes of its own loop (the framework's event pump does):
    // the outer pass's batch and its due timers stay intact.
    std::vector<std::string> order;
    loop.addTimer(NSTimer::timer(0.5, false, [&](NSTimer&) {
        order.push_back("timer");
        loop.perform([&] { order.push_back("queued by the timer"); });
        loop.runOnce(RunLoopClock::now());
    }));
    loop.perform([&] {
        order.push_back("first");
        loop.perform([&] { order.push_back("inner"); });
        loop.runOnce(RunLoopClock::now());
    });
    loop.perform([&] { order.push_back("second"); });
    loop.runOnce(RunLoopClock::now());
    RunLoopClock::advance(0.5);
    loop.runOnce(RunLoopClock::now());
    EXPECT_EQ(order, (std::vector<std::string>{"first", "inner", "second", "timer", "queued by the timer"}));
}

TEST_F(RunLoopTest, ClosingRunsWhatIsQueuedAndRefusesMore) {
    int ran = 0;
    loop.perform([&] { ++ran; });
    loop.close();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(loop.perform([&] { ++ran; }));
    loop.reopen();
    EXPECT_TRUE(loop.perform([&] { ++ran; }));
    loop.runOnce(RunLoopClock::now());
    EXPECT_EQ(ran, 2);
}

TEST(RunLoopSystemTime, WaitForATimerEndsWhenItIsDue) {
    RunLoopClock::useSystemTime();
    NSRunLoop loop;
    bool fired = false;
    // Taken before the timer is added, so that a thread descheduled in between cannot shorten the wait seen.
    const double start = RunLoopClock::now();
    loop.addTimer(NSTimer::timer(0.02, false, [&](NSTimer&) { fired = true; }));
    while (!fired) {
        loop.runOnce();
    }
    EXPECT_GE(RunLoopClock::now() - start, 0.019);
}

} // namespace
