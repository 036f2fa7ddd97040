/*
 * Pushes tasks onto a CTaskQueue and checks how they get run: by a CTaskWorker, which can sleep on
 * an empty queue and is ended through stop(), or by a CTaskRunner, which takes no further task
 * once its time budget is spent. The runner tests step the engine clock by hand, so their counts
 * do not depend on the machine's speed. The worker tests use real threads and poll with
 * eventually(). The last test puts CTaskFreeList under contention.
 */
#include "vantor/task/CTask.h"
#include "vantor/task/CTaskFreeList.h"
#include "vantor/task/CTaskQueue.h"
#include "vantor/task/CTaskRunner.h"
#include "vantor/task/CTaskWorker.h"
#include "vantor/task/SFunction.h"

#include "bkf/Thread.h"
#include "vantor/os/Timer.h"

#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace vantor::task;
using Clock = std::chrono::steady_clock;

using vesk::testing::eventually;

// The engine clock, stepped by the test.
std::atomic<uint64_t> g_microseconds{0};
// The count is not set back between tests, so a test may rely only on how far the clock moves, not
// on its value.
uint64_t testClock() {
    return g_microseconds.load();
}

class RunnerBudget : public ::testing::Test {
protected:
    void SetUp() override { vantor::os::Timer::setClock(testClock); }
    void TearDown() override { vantor::os::Timer::setClock(nullptr); }
};

TEST(CTaskQueue, TasksFromSeveralProducersRunInTheOrderTheyWereQueued) {
    CTaskQueue queue;
    constexpr int kPerThread = 500;
    // Needs no lock: the producers only queue the tasks, and the tasks themselves run on this
    // thread after both have been joined.
    std::vector<std::pair<int, int>> executed;
    auto produce = [&](int producer) {
        for (int i = 0; i < kPerThread; ++i) {
            (new CTask(makeFunction([&executed, producer, i] { executed.emplace_back(producer, i); }), true))
                ->push(queue);
        }
    };
    std::thread first(produce, 0);
    std::thread second(produce, 1);
    first.join();
    second.join();
    EXPECT_EQ(queue.getPendingCount(), 2 * kPerThread);

    CTaskWorker worker(queue, nullptr);
    // The mode is set before the first run(): a worker stopped this way still works off what is
    // pending.
    worker.stop(CTaskWorker::EWM_RUN_WHILE_PENDING);
    while (queue.hasPending()) {
        worker.run(false);
    }
    ASSERT_EQ(executed.size(), 2u * kPerThread);
    // The next index expected from each producer. How the two producers interleave is left open;
    // only the order within each one counts.
    int next[2] = {0, 0};
    for (const auto& [producer, index] : executed) {
        EXPECT_EQ(index, next[producer]++) << "producer " << producer;
    }
}

TEST_F(RunnerBudget, ARunnerWithAnEmptyQueueReturnsAtOnce) {
    CTaskQueue queue;
    CTaskRunner runner(queue, nullptr);
    EXPECT_FALSE(runner.run(true));
}

TEST_F(RunnerBudget, ALongTaskCompletesAndLeavesTheRestForTheNextCall) {
    CTaskQueue queue;
    std::vector<int> order;
    (new CTask(makeFunction([&order] {
                   order.push_back(1);
                   g_microseconds += 1500; // longer than the whole budget
               }),
               true))
        ->push(queue);
    for (int id = 2; id <= 3; ++id) {
        (new CTask(makeFunction([&order, id] { order.push_back(id); }), true))->push(queue);
    }
    CTaskRunner runner(queue, nullptr);
    EXPECT_TRUE(runner.run(false));
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(queue.getPendingCount(), 2);
    EXPECT_TRUE(runner.run(false)); // the clock stands still: both fit
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue.hasPending());
}

TEST_F(RunnerBudget, TasksRunUntilTheBudgetIsSpent) {
    CTaskQueue queue;
    int runs = 0;
    for (int i = 0; i < 10; ++i) {
        (new CTask(makeFunction([&runs] {
                       ++runs;
                       g_microseconds += 300;
                   }),
                   true))
            ->push(queue);
    }
    // The first call leaves six of the ten tasks in the queue, so the loop below has to call run()
    // again.
    CTaskRunner runner(queue, nullptr);
    runner.run(false);
    EXPECT_EQ(runs, 4); // 300, 600, 900 are inside the budget; the fourth task ends it
    while (queue.hasPending()) {
        runner.run(false); // the queue does not own what is left in it: run it to the end
    }
    EXPECT_EQ(runs, 10);
}

// A worker that sleeps on an empty queue is woken by each push, and by its stop.
TEST(CTaskWorker, ABlockingWorkerSleepsUntilWorkArrivesAndStopsWhenAsked) {
    CTaskQueue queue;
    CTaskWorker worker(queue, nullptr);
    std::thread thread([&worker] {
        while (worker.run(true)) {
        }
    });
    for (int round = 0; round < 3; ++round) {
        // Waiting for the idle count makes sure that the push meets a sleeping worker and has to
        // wake it, rather than one still on its way to sleep.
        ASSERT_TRUE(eventually([&] { return queue.getIdleCount() == 1; })) << round;
        int runs = 0;
        CTask task(makeFunction([&runs] { ++runs; }));
        task.push(queue);
        // A time of 0 means no limit. The task lives on this stack frame, so the round must not
        // end before the worker is done with it.
        EXPECT_TRUE(task.wait(0));
        EXPECT_EQ(runs, 1);
    }
    ASSERT_TRUE(eventually([&] { return queue.getIdleCount() == 1; }));
    worker.stop(CTaskWorker::EWM_STOP);
    thread.join();
    EXPECT_EQ(worker.getCurrent(), nullptr);
}

TEST(CTaskWorker, StoppingWithCancelMarksTheTaskBeingExecuted) {
    CTaskQueue queue;
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    // Declared ahead of the task because the function captures the pointer by reference and asks
    // the task itself whether it was cancelled. It is set before the push, so the worker sees it
    // filled in.
    CTask* task = nullptr;
    task = new CTask(makeFunction([&] {
        started.store(true);
        sawCancel.store(eventually([&] { return task->isCancelled(); }));
    }));
    task->push(queue);
    CTaskWorker worker(queue, nullptr);
    std::thread thread([&worker] { worker.run(false); });
    ASSERT_TRUE(eventually([&] { return started.load(); }));
    EXPECT_EQ(worker.getCurrent(), task);
    worker.stop(CTaskWorker::EWM_STOP_AND_CANCEL);
    thread.join();
    EXPECT_TRUE(sawCancel.load());
    // Cancelling only sets a mark: the running function goes on to its own end, and the task then
    // counts as finished.
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(worker.getCurrent(), nullptr);
    EXPECT_EQ(worker.getMode(), CTaskWorker::EWM_STOP_AND_CANCEL);
    delete task;
}

TEST(CTaskWorker, JoinWaitsForTheWorkersThread) {
    struct Body : bkf::Thread {
        void Run() override { ran = true; }
        // Joining here keeps Run() from touching ran after this object's members are gone.
        ~Body() override { Join(); }
        bool ran = false;
    } body;
    CTaskWorker worker(&body);
    ASSERT_TRUE(body.Start());
    worker.join();
    EXPECT_TRUE(body.ran);
}

// Blocks go out and come back from several threads at once; no block is ever held by two of them.
TEST(CTaskFreeList, BlocksAreNeverHandedOutTwiceUnderContention) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&clashes, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Each thread holds two blocks at a time, marks both with its number and yields,
                // which gives the others a chance to take the same block. A mark that has changed
                // by the second look means that a block had two holders.
                void* blocks[2] = {CTaskFreeList::take(), CTaskFreeList::take()};
                for (void* block : blocks) {
                    static_cast<volatile int*>(block)[4] = t;
                }
                std::this_thread::yield();
                for (void* block : blocks) {
                    if (static_cast<volatile int*>(block)[4] != t) {
                        clashes.fetch_add(1);
                    }
                    CTaskFreeList::give(block);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(clashes.load(), 0);
}

} // namespace
