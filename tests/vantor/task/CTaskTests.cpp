#include "vantor/task/CTask.h"
#include "vantor/task/CTaskFreeList.h"
#include "vantor/task/CTaskQueue.h"
#include "vantor/task/CTaskRunner.h"
#include "vantor/task/SFunction.h"

#include "bkf/Globals.h"
#include "bkf/ThreadRegistry.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace vantor::task;
using Clock = std::chrono::steady_clock;

using vesk::testing::eventually;

struct Counter {
    int calls = 0;
    void add(int amount) { calls += amount; }
};

TEST(CTask, ExecutingCallsTheBoundMethodOnceAndFinishes) {
    Counter counter;
    CTask task(makeFunction(&counter, &Counter::add, 5));
    EXPECT_FALSE(task.isFinished());
    task.execute();
    EXPECT_EQ(counter.calls, 5);
    EXPECT_TRUE(task.isFinished());
    EXPECT_TRUE(task.wait(0)); // finished: at once
}

TEST(CTask, WaitingForATaskThatNeverFinishesTimesOutAndALaterFinishDoesNotBlock) {
    CTask task(nullptr);
    const auto start = Clock::now();
    EXPECT_FALSE(task.wait(50));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(task.isFinished());
    task.execute();
    EXPECT_TRUE(task.isFinished());
    EXPECT_TRUE(task.wait(10));
}

// Every waiter blocks until the work is done, and each is told "finished" only then; a waiter whose
// time runs out first is told so.
TEST(CTask, SeveralWaitersAllWakeWhenTheTaskFinishesAndNotBefore) {
    std::atomic<bool> workDone{false};
    CTask task(makeFunction([&] { workDone.store(true); }));
    constexpr int kWaiters = 4;
    std::atomic<int> answeredBeforeDone{0};
    std::atomic<int> finishedAnswers{0};
    std::atomic<int> waiting{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            waiting.fetch_add(1);
            if (task.wait(0)) {
                finishedAnswers.fetch_add(1);
                if (!workDone.load()) {
                    answeredBeforeDone.fetch_add(1);
                }
            }
        });
    }
    ASSERT_TRUE(eventually([&] { return waiting.load() == kWaiters; }));
    EXPECT_FALSE(task.wait(5)); // one more waiter, whose time runs out
    EXPECT_EQ(finishedAnswers.load(), 0);
    task.execute();
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(finishedAnswers.load(), kWaiters);
    EXPECT_EQ(answeredBeforeDone.load(), 0);
}

TEST(CTask, FinishingReleasesEachDependentOnce) {
    CTask first(nullptr);
    CTask second(nullptr);
    CTask dependent(nullptr);
    CTask otherDependent(nullptr);
    first.addDependent(dependent);
    first.addDependent(otherDependent);
    second.addDependent(dependent);
    EXPECT_EQ(dependent.getPendingDependencies(), 2);
    first.execute();
    EXPECT_EQ(dependent.getPendingDependencies(), 1);
    EXPECT_EQ(otherDependent.getPendingDependencies(), 0);
    second.execute();
    EXPECT_EQ(dependent.getPendingDependencies(), 0);
}

TEST(CTask, ScheduleWithoutWorkersRunsAtOnceAndDeletesOnlyAutoDeleteTasks) {
    ASSERT_EQ(getSecondaryTaskQueue().getWorkerCount(), 0);
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    int runs = 0;
    // The function owns the last reference to 'alive': it goes when the task is deleted.
    (new CTask(makeFunction([&runs, held = std::move(alive)] { ++runs; }), true))->schedule();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(watch.expired());

    CTask kept(makeFunction([&runs] { ++runs; }));
    kept.schedule();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(kept.isFinished());
}

TEST(CTask, ADeletedTaskLeavesItsBlockForTheNextOne) {
    CTask* first = new CTask(nullptr);
    void* block = first;
    delete first;
    CTask* second = new CTask(nullptr);
    EXPECT_EQ(static_cast<void*>(second), block);
    delete second;
}

TEST(CTask, AQueuedTaskWhoseWaitTimedOutIsTakenOffItsQueueWhenItGoes) {
    CTaskQueue queue;
    int runs = 0;
    {
        CTask task(makeFunction([&runs] { ++runs; }));
        task.push(queue);
        EXPECT_FALSE(task.wait(1));
        EXPECT_EQ(queue.getPendingCount(), 1);
    } // the maker gives up: its frame goes
    EXPECT_EQ(queue.getPendingCount(), 0);
    EXPECT_EQ(queue.take(), nullptr);
    EXPECT_EQ(runs, 0);
}

TEST(CTask, ATaskBeingExecutedElsewhereIsWaitedForWhenItGoes) {
    CTaskQueue queue;
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> completed{false};
    std::thread worker;
    {
        CTask task(makeFunction([&] {
            started.store(true);
            while (!release.load()) {
                std::this_thread::yield();
            }
            completed.store(true);
        }));
        task.push(queue);
        worker = std::thread([&queue] {
            CTaskRunner runner(queue, nullptr);
            runner.run(false);
        });
        ASSERT_TRUE(eventually([&] { return started.load(); }));
        EXPECT_FALSE(task.wait(1));
        release.store(true);
    } // the destructor must not return before the work is done
    EXPECT_TRUE(completed.load());
    worker.join();
}

TEST(CTask, TheRenderThreadRunsItsQueuedTasksWhileItWaitsForALoaderThatWaitsForOne) {
    // A loader thread's job queues a task to the render thread and waits for it (as a texture warm-up does);
    // the render thread waits for the job. Waiting, it runs the task, so both go on.
    bkf::GetGlobals()->threadRegistry.SetRenderThread(pthread_self());
    std::atomic<bool> queuedRan{false};
    CTask job(makeFunction([&queuedRan] {
        CTask forRenderThread(makeFunction([&queuedRan] { queuedRan = true; }));
        forRenderThread.push();
        forRenderThread.wait();
    }));
    std::thread loader([&job] { job.execute(); });
    const bool finished = job.wait(5000);
    if (!finished) {
        // Release the loader before reporting, so that the test ends.
        CTaskRunner runner;
        while (!job.isFinished()) {
            runner.run(false);
        }
    }
    loader.join();
    bkf::GetGlobals()->threadRegistry.ClearRenderThread();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(queuedRan);
}

} // namespace
