/*
 * Exercises threads, their registry and per-thread storage on real system threads. Small Thread
 * subclasses count their runs or block on a semaphore, so a test can hold a thread alive, look at
 * its state and then let it finish. The tests share one process-wide registry, so the fixture
 * clears the callbacks before and after a test and compares the record counts. A gated thread has
 * to be signalled before it is joined, or the join would wait for ever.
 */
#include "bkf/Globals.h"
#include "bkf/Semaphore.h"
#include "bkf/Thread.h"
#include "bkf/ThreadLocal.h"
#include "bkf/ThreadRegistry.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

bkf::ThreadRegistry& Registry() {
    return bkf::GetGlobals()->threadRegistry;
}

class CountingThread : public bkf::Thread {
public:
    explicit CountingThread(uint32_t stackSize = 0) : Thread(stackSize) {}
    void Run() override { ++runs; }
    // Atomic because Run increments it on the started thread while the object belongs to the
    // test's thread.
    std::atomic<int> runs{0};
};

// Runs until the gate opens.
class GatedThread : public bkf::Thread {
public:
    explicit GatedThread(bkf::Semaphore& gate) : m_gate(gate) {}
    void Run() override {
        started = true;
        m_gate.Wait();
    }
    // Set before the wait, so a test that sees it true knows that Run has begun and the thread is
    // still held by the gate.
    std::atomic<bool> started{false};

private:
    // Held by reference, so the semaphore must outlive the thread; the tests declare the gate
    // before the thread for this reason.
    bkf::Semaphore& m_gate;
};

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry().ClearCallbacks();
        // Records may already exist when a test starts, so leaks are judged against this count and
        // not against zero.
        baseline = Registry().GetThreadCount();
    }
    void TearDown() override {
        Registry().ClearCallbacks();
        // The test body's locals are destroyed by now, so a Thread object that is still in scope
        // cannot be the reason for a higher count.
        EXPECT_EQ(Registry().GetThreadCount(), baseline) << "a thread record outlived its thread";
    }
    int baseline = 0;
};

TEST_F(ThreadTest, StoppedThreadStartsAgainAndRunsTwice) {
    CountingThread thread;
    EXPECT_EQ(thread.GetState(), bkf::Thread::kStopped);
    ASSERT_TRUE(thread.Start());
    thread.Join();
    EXPECT_EQ(thread.GetState(), bkf::Thread::kStopped);
    ASSERT_TRUE(thread.Start(bkf::Thread::kDefaultPriority));
    thread.Join();
    EXPECT_EQ(thread.runs.load(), 2);
}

TEST_F(ThreadTest, GivenRunnableRunsInPlaceOfTheThread) {
    struct Job : bkf::Runnable {
        void Run() override { ran = true; }
        std::atomic<bool> ran{false};
    } job;
    CountingThread thread;
    ASSERT_TRUE(thread.Start(&job, 31));
    thread.Join();
    EXPECT_TRUE(job.ran.load());
    EXPECT_EQ(thread.runs.load(), 0);
}

TEST_F(ThreadTest, RunningThreadIsNotStartedTwice) {
    // With a count of zero the thread stays inside Run until Signal, so the second Start surely
    // meets a running thread.
    bkf::Semaphore gate(0, 1);
    GatedThread thread(gate);
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start());
    gate.Signal();
    thread.Join();
    EXPECT_EQ(thread.GetState(), bkf::Thread::kStopped);
}

TEST_F(ThreadTest, TinyStackRequestsStillStartWithAUsableStack) {
    struct StackProbe : bkf::ThreadT<4096u> {
        void Run() override {
            pthread_attr_t attributes;
            // Asked from inside the running thread, because this call reports the stack the thread
            // really got and not the size that was requested.
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &stackSize);
            pthread_attr_destroy(&attributes);
        }
        // A plain field is enough: the thread writes it and the test reads it after Join.
        std::size_t stackSize = 0;
    } probe;
    ASSERT_TRUE(probe.Start());
    probe.Join();
    EXPECT_GE(probe.stackSize, static_cast<std::size_t>(PTHREAD_STACK_MIN));
    EXPECT_GE(probe.stackSize, 4096u);

    EXPECT_EQ(bkf::Thread::Impl::EffectiveStackSize(0), 0u); // the platform default
    // A request of 1 byte is raised to at least the platform minimum, while 8u << 20, that is
    // 8388608 bytes, is large enough to pass unchanged.
    EXPECT_GE(bkf::Thread::Impl::EffectiveStackSize(1), static_cast<uint32_t>(PTHREAD_STACK_MIN));
    EXPECT_EQ(bkf::Thread::Impl::EffectiveStackSize(8u << 20), 8u << 20);
}

TEST_F(ThreadTest, KeyValueTableHoldsThreePairsPerThread) {
    // A fresh thread starts with an empty table, whatever other tests have stored on the main
    // thread.
    std::thread([] {
        int a = 0, b = 0, c = 0, d = 0;
        EXPECT_EQ(bkf::Thread::GetLocal(1), nullptr);
        // SetLocal returns the value it replaces and null for a new key. A refused key gives null
        // as well, which is why GetLocal has to be asked after key 4 is set.
        EXPECT_EQ(bkf::Thread::SetLocal(1, &a), nullptr);
        EXPECT_EQ(bkf::Thread::SetLocal(1, &b), &a);
        EXPECT_EQ(bkf::Thread::SetLocal(2, nullptr), nullptr); // stored with a null value
        EXPECT_EQ(bkf::Thread::SetLocal(3, &c), nullptr);
        // Keys 1, 2 and 3 hold the three places by now; key 2 counts although its value is null.
        EXPECT_EQ(bkf::Thread::SetLocal(4, &d), nullptr); // a fourth key is not stored
        EXPECT_EQ(bkf::Thread::GetLocal(4), nullptr);
        EXPECT_EQ(bkf::Thread::SetLocal(1, nullptr), &b); // removing frees a place
        EXPECT_EQ(bkf::Thread::SetLocal(4, &d), nullptr);
        EXPECT_EQ(bkf::Thread::GetLocal(4), &d);
        EXPECT_EQ(bkf::Thread::GetLocal(1), nullptr);
        EXPECT_EQ(bkf::Thread::GetLocal(3), &c);
    }).join();
    // Tables belong to their thread.
    std::thread([] { EXPECT_EQ(bkf::Thread::GetLocal(3), nullptr); }).join();
}

std::atomic<int> g_starts{0};
std::atomic<int> g_ends{0};
// The address of g_starts serves as a token: calls registered with another argument are not
// counted, so a test can use this function as a mere table filler.
void CountStart(void* argument) {
    if (argument == &g_starts) {
        ++g_starts;
    }
}
// Compares with g_starts and not g_ends, because one argument is registered for the start and end
// functions together.
void CountEnd(void* argument) {
    if (argument == &g_starts) {
        ++g_ends;
    }
}

TEST_F(ThreadTest, AdoptedThreadRunsStartWorkOnceAndEndWorkWhenItExits) {
    g_starts = 0;
    g_ends = 0;
    ASSERT_GE(Registry().AddCallbacks(CountStart, CountEnd, &g_starts), 0);
    std::thread([] {
        // The first lookup from a thread that bkf::Thread did not start creates its record and
        // runs the start work. The second lookup returns the same record, so the count stays at 1.
        bkf::Thread* first = Registry().GetCurrentThread();
        // A failed ASSERT leaves just the lambda; the counts after the join are still checked.
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsAdopted());
        EXPECT_EQ(bkf::Thread::GetLocal(7), nullptr);
        EXPECT_EQ(Registry().GetCurrentThread(), first);
        EXPECT_EQ(g_starts.load(), 1);
        EXPECT_EQ(g_ends.load(), 0);
        first->Join(); // joining an adopted record does nothing
    }).join();
    EXPECT_EQ(g_starts.load(), 1);
    EXPECT_EQ(g_ends.load(), 1);
}

// A new thread's start work runs before its creator has necessarily returned from starting it: the
// thread must already find its own record there, never be adopted as a stranger.
std::atomic<int> g_strangers{0};
// Counts threads that found a record of their own which did not recognise them as the current
// thread.
std::atomic<int> g_unknownSelves{0};
void CheckOwnRecord(void*) {
    bkf::Thread* record = Registry().GetCurrentThread();
    if (record == nullptr || record->IsAdopted()) {
        ++g_strangers;
    } else if (!record->IsCurrentThread()) {
        ++g_unknownSelves;
    }
}

TEST_F(ThreadTest, AStartingThreadFindsItsOwnRecordInItsStartWork) {
    g_strangers = 0;
    g_unknownSelves = 0;
    ASSERT_GE(Registry().AddCallbacks(CheckOwnRecord, nullptr, nullptr), 0);
    // Eight threads started side by side in fifty rounds give 400 starts, and so 400 chances for a
    // new thread to run its start work before its creator has finished Start.
    constexpr int kAtOnce = 8;
    constexpr int kRounds = 50;
    std::vector<std::unique_ptr<CountingThread>> threads;
    for (int i = 0; i < kAtOnce; ++i) {
        threads.push_back(std::make_unique<CountingThread>());
    }
    for (int round = 0; round < kRounds; ++round) {
        for (auto& thread : threads) {
            ASSERT_TRUE(thread->Start());
        }
        // Joined before the next round, since a thread that is still running refuses a second
        // Start.
        for (auto& thread : threads) {
            thread->Join();
        }
    }
    EXPECT_EQ(g_strangers.load(), 0) << "threads adopted a second record of themselves";
    EXPECT_EQ(g_unknownSelves.load(), 0);
    for (auto& thread : threads) {
        EXPECT_EQ(thread->runs.load(), kRounds);
        EXPECT_FALSE(thread->IsCurrentThread());
    }
}

TEST_F(ThreadTest, CallbacksRunAroundFrameworkThreadsAndLateOnesStillEnd) {
    g_starts = 0;
    g_ends = 0;
    bkf::Semaphore gate(0, 1);
    GatedThread thread(gate);
    ASSERT_TRUE(thread.Start());
    // Waits until the thread is inside Run, so its start work is over before the callbacks are
    // added. Without this the start could still be counted and g_starts would be 1.
    while (!thread.started) {
        bkf::Thread::Yield();
    }
    ASSERT_GE(Registry().AddCallbacks(CountStart, CountEnd, &g_starts), 0);
    gate.Signal();
    thread.Join();
    EXPECT_EQ(g_starts.load(), 0);
    EXPECT_EQ(g_ends.load(), 1);
}

TEST_F(ThreadTest, CallbackTableRefusesASeventeenthEntry) {
    // The indices begin at 0 because SetUp has emptied the table.
    for (int i = 0; i < bkf::ThreadRegistry::kMaxCallbacks; ++i) {
        EXPECT_EQ(Registry().AddCallbacks(CountStart, nullptr, nullptr), i);
    }
    EXPECT_EQ(Registry().AddCallbacks(CountStart, nullptr, nullptr), -1);
}

TEST_F(ThreadTest, FullRegistryRefusesNewThreadsUntilRecordsAreRemoved) {
    // Has room for one signal per possible thread, so signals sent before the waiting threads wake
    // up can pile up.
    bkf::Semaphore gate(0, bkf::ThreadRegistry::kMaxThreads);
    std::vector<std::unique_ptr<GatedThread>> threads;
    for (;;) {
        auto thread = std::make_unique<GatedThread>(gate);
        if (!thread->Start()) {
            EXPECT_EQ(thread->GetState(), bkf::Thread::kStopped);
            break;
        }
        threads.push_back(std::move(thread));
        // Bounds the loop in case Start does not refuse in time.
        ASSERT_LE(threads.size(), 16u);
    }
    // Records that were there before the test take places too, hence the subtraction.
    EXPECT_EQ(static_cast<int>(threads.size()), bkf::ThreadRegistry::kMaxThreads - baseline);
    // With the table full a foreign thread cannot be adopted either, and its lookup gives null
    // instead of a record.
    std::thread([] { EXPECT_EQ(Registry().GetCurrentThread(), nullptr); }).join();

    for (std::size_t i = 0; i < threads.size(); ++i) {
        gate.Signal();
    }
    for (auto& thread : threads) {
        thread->Join();
    }
    threads.clear();
    CountingThread again;
    EXPECT_TRUE(again.Start());
    again.Join();
}

TEST_F(ThreadTest, ThreadLocalVariablesGetTheirOwnCopyOnEveryThread) {
    static const int initial = 42;
    static bkf::ThreadLocalVariable variable;
    variable.initialValue = &initial;
    variable.size = sizeof(int);
    // The static flag registers the variable once per process, even when the test is repeated. The
    // variable is registered by address, so it is static as well and stays valid after the test.
    static const bool added = (bkf::AddThreadLocal(&variable), true);
    ASSERT_TRUE(added);
    // Gives the main thread its own copy; the reader gets one by being started as a bkf::Thread.
    Registry().InitMainThread();
    ASSERT_NE(variable.Get(), nullptr);
    *static_cast<int*>(variable.Get()) = 1;

    struct Reader : bkf::Thread {
        void Run() override { seen = *static_cast<int*>(variable.Get()); }
        int seen = 0;
    } reader;
    ASSERT_TRUE(reader.Start());
    reader.Join();
    EXPECT_EQ(reader.seen, 42);
    EXPECT_EQ(*static_cast<int*>(variable.Get()), 1);

    // Shutdown takes the main thread's copy away again, after which Get returns null.
    Registry().Shutdown();
    EXPECT_EQ(variable.Get(), nullptr);
}

TEST_F(ThreadTest, RenderThreadIsTheOneRecorded) {
    // Records the calling thread as the render thread, and Shutdown forgets it, so afterwards the
    // same thread gets false.
    Registry().InitMainThread();
    EXPECT_TRUE(bkf::IsRenderThread());
    std::thread([] { EXPECT_FALSE(bkf::IsRenderThread()); }).join();
    Registry().Shutdown();
    EXPECT_FALSE(bkf::IsRenderThread());
}

TEST_F(ThreadTest, MainRecordIsTheProcessFirstThreadAndJoiningItDoesNothing) {
    // Holds when the tests run on the process's first thread, which is the one the main record
    // stands for.
    bkf::Thread* current = Registry().GetCurrentThread();
    EXPECT_EQ(current, &Registry().GetMainRecord());
    EXPECT_TRUE(current->GetImpl().IsMain());
    // A real wait here would be the thread waiting for itself.
    current->Join();
    EXPECT_EQ(current->GetState(), bkf::Thread::kRunning);
}

} // namespace
