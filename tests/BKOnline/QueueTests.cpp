/*
 * Checks the two queues that pass items between threads: one whose Dequeue can wait for an item,
 * and one whose Dequeue answers at once. Both return 0 when they deliver an item and leave the
 * caller's variable untouched otherwise, with 1 from the first and -1 from the second. The
 * threaded tests check that no item is lost and that the order of a single producer is kept.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/ThreadSafeBlockQueue.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ThreadSafeSwapQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using BKBaseLib::ThreadSafeBlockQueue;
using BKBaseLib::ThreadSafeSwapQueue;

TEST(BlockQueueTest, AZeroWaitOnAnEmptyQueueAnswersAtOnceAndItemsKeepTheirOrder) {
    ThreadSafeBlockQueue<int*> queue;
    int a = 1;
    int b = 2;
    int* item = &a;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.Dequeue(item, 0), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(item, &a) << "untouched";
    queue.Enqueue(&b);
    queue.Enqueue(&a);
    EXPECT_EQ(queue.Dequeue(item, 0), 0);
    EXPECT_EQ(item, &b);
    EXPECT_EQ(queue.Dequeue(item, 0), 0);
    EXPECT_EQ(item, &a);
    EXPECT_EQ(queue.Dequeue(item, 0), 1);
}

TEST(BlockQueueTest, AWaitingConsumerWakesForAnItemFromAnotherThread) {
    ThreadSafeBlockQueue<int> queue;
    std::thread producer([&queue] {
        for (int i = 1; i <= 100; ++i) {
            queue.Enqueue(i);
        }
    });
    std::vector<int> taken;
    int item = 0;
    // An unsuccessful wait ends the loop, so a lost item shows as a short count instead of a hang.
    while (taken.size() < 100 && queue.Dequeue(item, 5) == 0) {
        taken.push_back(item);
    }
    // The join comes before the assertion: a failed ASSERT returns at once, and destroying a
    // thread that can still be joined ends the process.
    producer.join();
    ASSERT_EQ(taken.size(), 100u);
    EXPECT_EQ(taken.front(), 1);
    EXPECT_EQ(taken.back(), 100);
}

TEST(SwapQueueTest, ManyProducersOneConsumerInOrderPerProducer) {
    ThreadSafeSwapQueue<int> queue;
    int item = -7;
    EXPECT_EQ(queue.Dequeue(item), -1);
    EXPECT_EQ(item, -7);
    queue.Enqueue(1);
    queue.Enqueue(2);
    EXPECT_EQ(queue.Dequeue(item), 0);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(queue.Dequeue(item), 0);
    EXPECT_EQ(item, 2);

    constexpr int kEach = 500;
    std::vector<std::thread> producers;
    for (int producer = 0; producer < 3; ++producer) {
        producers.emplace_back([&queue, producer] {
            for (int i = 0; i < kEach; ++i) {
                // The value names its producer: item 7 of producer 2 is 1007, and 1007 / 500 gives
                // 2 again.
                queue.Enqueue(producer * kEach + i);
            }
        });
    }
    // Starting at -1 lets producer 0's first item, 0, pass the strict comparison below.
    std::vector<int> last(3, -1);
    int count = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count < 3 * kEach && std::chrono::steady_clock::now() < deadline) {
        if (queue.Dequeue(item) != 0) {
            std::this_thread::yield();
            continue;
        }
        const int producer = item / kEach;
        // Items of different producers may mix in any way, so the order is checked for each
        // producer on its own. The strict comparison also catches an item delivered twice.
        EXPECT_GT(item, last[static_cast<size_t>(producer)]);
        last[static_cast<size_t>(producer)] = item;
        ++count;
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    EXPECT_EQ(count, 3 * kEach);
}

} // namespace
