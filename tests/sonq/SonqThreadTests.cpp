/*
 * Checks the pacing of the update loop on a fake clock and the stopping of threads on real ones.
 * The pacing tests run SonqThreadRunnable on the test's own thread, with Work moving the clock by
 * g_workSeconds and RecordPause moving it by each pause instead of sleeping. The later tests start
 * real threads and limit their waits for a condition to ten seconds.
 */
#include "SonqTestSupport.h"

#include "sonq/src/SonqThread.h"
#include "sonq/src/SonqThreadRunnable.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using sonq::SonqThreadRunnable;
using sonq_test::FakeNow;
using sonq_test::SonqEngineTest;
using ::testing::ElementsAre;
using ::testing::EndsWith;

using SonqThreadTest = SonqEngineTest;

// The work of a pass: the clock moves on by the pass's work while the callback runs.
double g_workSeconds = 0.0;
void Work(void* /*callerData*/, void* /*argument*/) {
    FakeNow() += g_workSeconds;
}

TEST_F(SonqThreadTest, ThePauseAimsAtOnePassEvery33Milliseconds) {
    struct PacingCase {
        int sinceMs;
        int workMs;
        int pauseMs;
    };
    // The pause is 33 ms less the work, less any time beyond 33 ms since the previous start, and
    // at least 1 ms. {50, 10} gives 33 - 10 - 17 = 6; {100, 0} would give -34, so 1; {20, 2} gives
    // 31, as an early start earns no longer pause.
    const PacingCase cases[] = {
        {33, 40, 1}, {20, 2, 31}, {33, 0, 33}, {10, 5, 28}, {50, 10, 6}, {100, 0, 1}, {0, 33, 1},
    };
    for (const PacingCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.sinceMs) + " ms since, " + std::to_string(test.workMs) + " ms of work");
        SonqThreadRunnable runnable(&Work, nullptr, nullptr, "pacing");
        // With no work in the first pass, the clock step below is exactly the time from one start
        // to the next.
        g_workSeconds = 0.0;
        // The first pass pauses for the interval less its work.
        EXPECT_EQ(runnable.RunPass(), 33);
        FakeNow() += test.sinceMs / 1000.0;
        g_workSeconds = test.workMs / 1000.0;
        EXPECT_EQ(runnable.RunPass(), test.pauseMs);
    }
}

void Idle(void* /*callerData*/, void* /*argument*/) {}

std::vector<unsigned int> g_pauses;
SonqThreadRunnable* g_runnable = nullptr;
void RecordPause(unsigned int milliseconds) {
    g_pauses.push_back(milliseconds);
    FakeNow() += milliseconds / 1000.0;
    // Stopping from within the third pause ends Run, which would otherwise go on for ever, as
    // nothing else here stops it.
    if (g_pauses.size() == 3) {
        g_runnable->Stop();
    }
}

TEST_F(SonqThreadTest, RunSleepsThePauseAfterEachPassUntilStopped) {
    SonqThreadRunnable runnable(&Work, nullptr, nullptr, "pacing");
    g_runnable = &runnable;
    g_pauses.clear();
    g_workSeconds = 0.010;
    runnable.SetSleepFunction(&RecordPause);
    runnable.Run();
    // Each pass starts 33 ms after the one before: 10 ms of work, then 23 ms of pause.
    EXPECT_THAT(g_pauses, ElementsAre(23u, 23u, 23u));
}

TEST_F(SonqThreadTest, NamesAreKeptToSixtyThreeCharactersAndAThreadNeedsACallback) {
    {
        sonq::SonqThread unnamed(&Idle, nullptr, nullptr);
        EXPECT_STREQ(unnamed.GetName(), "SonqThread");
        const std::string longName(100, 'n');
        sonq::SonqThread named(&Idle, nullptr, nullptr, longName.c_str());
        EXPECT_EQ(std::string(named.GetName()), longName.substr(0, 63));
    }
    EXPECT_TRUE(lines.empty());
    // A null callback still gives an object that can be queried and destroyed; it is just not
    // running.
    sonq::SonqThread none(nullptr, nullptr, nullptr, "none");
    EXPECT_FALSE(none.IsRunning());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], EndsWith("): No callback defined, no thread created"));
}

// Waits, at most ten seconds, until the condition holds.
template <typename Condition> bool WaitFor(Condition condition) {
    // This uses the real clock, since the fake one stands still unless a test moves it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A pass that holds until the test lets it go.
struct HeldPass {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    std::atomic<int> passesEnded{0};

    static void Run(void* callerData, void* /*argument*/) {
        auto& pass = *static_cast<HeldPass*>(callerData);
        std::unique_lock<std::mutex> lock(pass.mutex);
        pass.entered = true;
        pass.changed.notify_all();
        // The wait gives up the mutex, so the test can take it to set released; the time limit
        // ends the pass even if that never happens.
        pass.changed.wait_for(lock, std::chrono::seconds(10), [&] { return pass.released; });
        pass.passesEnded.fetch_add(1);
    }
};

TEST(SonqThread, StopReturnsOnceTheCurrentPassHasEnded) {
    HeldPass pass;
    sonq::SonqThread thread(&HeldPass::Run, &pass, nullptr, "held");
    {
        std::unique_lock<std::mutex> lock(pass.mutex);
        // The thread starts from its constructor. The predicate covers a pass that entered before
        // this wait began, whose notification would be missed.
        ASSERT_TRUE(pass.changed.wait_for(lock, std::chrono::seconds(10), [&] { return pass.entered; }));
    }
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        thread.Stop();
        stopped = true;
    });
    // Stop has begun (the thread no longer counts as running) but waits for the pass it holds.
    ASSERT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
    // The flag is set only after Stop returns, so false here shows that Stop is still waiting.
    EXPECT_FALSE(stopped);
    EXPECT_EQ(pass.passesEnded, 0);
    {
        std::lock_guard<std::mutex> lock(pass.mutex);
        pass.released = true;
    }
    pass.changed.notify_all();
    stopper.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(pass.passesEnded, 1);
}

// The fixture is not used here, as it would turn off the update thread and put the engine on the
// fake clock.
TEST(SonqEngineThread, TheUpdateThreadRunsPassesUntilStopped) {
    sonq::ResetSonqForTests();
    std::vector<std::string> lines;
    sonq::SetLogSink([&](const std::string& line) { lines.push_back(line); });
    sonq::SetDriverFactory(&sonq_test::RecordingDriver::Make);
    sonq::SonqEngine* engine = sonq::GetSonqEngine();
    engine->Initialize();
    ASSERT_TRUE(engine->HasUpdateThread());
    sonq_test::RecordingDriver* driver = sonq_test::RecordingDriver::Last();
    // Only the atomic count is read while the thread runs; the updates vector is read after
    // StopUpdateThread, when no pass appends to it any more.
    EXPECT_TRUE(WaitFor([&] { return driver->updateCount.load() >= 2; }));
    engine->StopUpdateThread();
    EXPECT_FALSE(engine->HasUpdateThread());
    const size_t passes = driver->updates.size();
    EXPECT_GE(passes, 2u);
    for (float elapsed : driver->updates) {
        EXPECT_GE(elapsed, 0.0f);
        EXPECT_LE(elapsed, 0.1f);
    }
    // The engine is reset while lines, which the sink refers to, still lives.
    sonq::ResetSonqForTests();
    EXPECT_TRUE(lines.empty());
}

} // namespace
