// What a run-loop pass costs once the program runs steadily: allocations are counted by the tests'
// allocation counter, system calls through poll, read and write, wrapped at link time (see CMakeLists.txt).

#include "platform/app/NSRunLoop.h"
#include "platform/app/NSTimer.h"
#include "platform/app/RunLoopClock.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int> g_polls{0};
std::atomic<int> g_reads{0};
std::atomic<int> g_writes{0};

void Count(std::atomic<int>& counter) {
    if (g_counting.load(std::memory_order_relaxed)) {
        counter.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace

extern "C" {
int __real_poll(pollfd*, nfds_t, int);
int __wrap_poll(pollfd* descriptors, nfds_t count, int timeoutMs) {
    Count(g_polls);
    return __real_poll(descriptors, count, timeoutMs);
}
ssize_t __real_read(int, void*, size_t);
ssize_t __wrap_read(int descriptor, void* buffer, size_t size) {
    Count(g_reads);
    return __real_read(descriptor, buffer, size);
}
ssize_t __real_write(int, const void*, size_t);
ssize_t __wrap_write(int descriptor, const void* buffer, size_t size) {
    Count(g_writes);
    return __real_write(descriptor, buffer, size);
}
}

namespace {

using platform::app::NSRunLoop;
using platform::app::NSTimer;
using platform::app::RunLoopClock;

struct Costs {
    int allocations = 0;
    int polls = 0;
    int reads = 0;
    int writes = 0;
    bool operator==(const Costs&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Costs& costs) {
    return out << costs.allocations << " allocations, " << costs.polls << " polls, " << costs.reads << " reads, "
               << costs.writes << " writes";
}

// The costs of what the function does.
template <class Function> Costs Measure(Function&& function) {
    g_polls = 0;
    g_reads = 0;
    g_writes = 0;
    const std::uint64_t allocationsBefore = tests::CountedAllocations();
    g_counting = true;
    function();
    g_counting = false;
    const auto allocations = static_cast<int>(tests::CountedAllocations() - allocationsBefore);
    return Costs{allocations, g_polls.load(), g_reads.load(), g_writes.load()};
}

class RunLoopCostTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoopClock::useVirtualTime(10.0); }
    void TearDown() override {
        loop.close();
        RunLoopClock::useSystemTime();
    }

    NSRunLoop loop;
};

TEST_F(RunLoopCostTest, TheCountersSeeWhatTheyCount) {
    // Guards the tests below against passing because a wrapper is no longer called.
    const Costs costs = Measure([] {
        ::operator delete(::operator new(16));
        pollfd none{-1, 0, 0};
        poll(&none, 1, 0);
    });
    // Builds on the system allocator (the sanitizers') keep the standard operators, which do not pass
    // through the program's objects: their allocations are not counted.
    EXPECT_EQ(costs.allocations, tests::SeesOperatorNew() ? 1 : 0);
    EXPECT_EQ(costs.polls, 1);
}

TEST_F(RunLoopCostTest, SteadyPassesUnderVirtualTimeAllocateNothingAndMakeNoSystemCall) {
    // As in the program: the main thread's frame driver, and the game thread's 1 ms slices between frames.
    int frames = 0;
    loop.addTimer(NSTimer::timer(1.0 / 60.0, true, [&](NSTimer&) { ++frames; }));
    const auto steadyPass = [&] {
        loop.runOnce(NSRunLoop::kDistantFuture);
        loop.runUntilDate(RunLoopClock::now() + 0.001);
    };
    // Warm: the timer's wake-up drained and a firing made.
    while (frames < 2) {
        steadyPass();
    }
    const Costs costs = Measure([&] {
        for (int pass = 0; pass < 100; ++pass) {
            steadyPass();
        }
    });
    EXPECT_EQ(costs, Costs{});
    EXPECT_GE(frames, 102);
}

TEST_F(RunLoopCostTest, QueuedWorkReusesTheQueueAndTheBatch) {
    int ran = 0;
    const auto passWithWork = [&] {
        loop.perform([&ran] { ++ran; });
        loop.perform([&ran] { ++ran; });
        loop.runOnce(NSRunLoop::kDistantFuture);
    };
    passWithWork();
    passWithWork();
    const Costs costs = Measure([&] {
        for (int pass = 0; pass < 100; ++pass) {
            passWithWork();
        }
    });
    EXPECT_EQ(costs.allocations, 0);
    EXPECT_EQ(ran, 204);
}

TEST_F(RunLoopCostTest, WakeUpsCoalesceIntoOneWriteAndOneRead) {
    int frames = 0;
    loop.addTimer(NSTimer::timer(1.0 / 60.0, true, [&](NSTimer&) { ++frames; }));
    while (frames < 2) {
        loop.runOnce(NSRunLoop::kDistantFuture);
    }
    const double before = RunLoopClock::now();
    const Costs woken = Measure([&] {
        loop.wakeUp();
        loop.wakeUp();
        loop.runOnce(NSRunLoop::kDistantFuture);
    });
    EXPECT_EQ(woken, (Costs{0, 0, 1, 1}));
    // Woken, the loop did not jump the clock to its next firing.
    EXPECT_EQ(RunLoopClock::now(), before);
    const Costs after = Measure([&] { loop.runUntilDate(RunLoopClock::now() + 0.1); });
    EXPECT_EQ(after, Costs{});
    EXPECT_GE(frames, 7);
}

TEST(RunLoopCostSystemTime, AWaitThatTimesOutReadsNothing) {
    RunLoopClock::useSystemTime();
    NSRunLoop loop;
    loop.runOnce(RunLoopClock::now());
    const Costs costs = Measure([&] { loop.runUntilDate(RunLoopClock::now() + 0.002); });
    EXPECT_GE(costs.polls, 1);
    EXPECT_EQ(costs.reads, 0);
    EXPECT_EQ(costs.allocations, 0);
    loop.close();
}

} // namespace
