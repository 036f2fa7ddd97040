#include "vantor/memory/MemoryPool.h"
#include "vantor/memory/SmallBlockPools.h"

#include "PoolBlockIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

using vantor::memory::MemoryPool;
using vantor::memory::SmallBlockPools;
using vantor::testing::blockIndexOf;
using Release = MemoryPool::Release;

const uint8_t* byteAt(const MemoryPool& pool, size_t offset) {
    return static_cast<const uint8_t*>(pool.getBase()) + offset;
}

// Takes blocks until the pool answers null and answers their indices in the order handed out.
std::vector<int32_t> takeAll(MemoryPool& pool) {
    std::vector<int32_t> indices;
    while (void* block = pool.take()) {
        indices.push_back(blockIndexOf(pool, block));
    }
    return indices;
}

TEST(MemoryPool, HandsOutTheHighestCachedIndexFirstAfterBuilding) {
    MemoryPool pool;
    ASSERT_TRUE(pool.build(4, 1024, MemoryPool::kCacheCapacity));
    EXPECT_EQ(pool.take(), byteAt(pool, 508));
    EXPECT_EQ(pool.take(), byteAt(pool, 504));
    EXPECT_EQ(pool.take(), byteAt(pool, 500));
    EXPECT_EQ(pool.take(), byteAt(pool, 496));
    EXPECT_EQ(pool.getUsedCount(), 4);
    EXPECT_FALSE(pool.isBlockFree(127));
    EXPECT_TRUE(pool.isBlockFree(123));
}

TEST(MemoryPool, RefillScanSkipsUsedWordsAndContinuesWhereTheLastScanStopped) {
    MemoryPool pool;
    ASSERT_TRUE(pool.build(8, 512, MemoryPool::kCacheCapacity));
    for (int i = 0; i < 128; ++i) {
        ASSERT_NE(pool.take(), nullptr);
    }
    // The primed cache is spent: the scan skips the four used words and caches 128 to 191.
    EXPECT_EQ(blockIndexOf(pool, pool.take()), 191);
    EXPECT_EQ(pool.getCachedCount(), MemoryPool::kRefillCount - 1);
    for (int i = 0; i < 63; ++i) {
        pool.take();
    }
    // The next scan starts after the last block the previous one found.
    EXPECT_EQ(blockIndexOf(pool, pool.take()), 255);
}

// A batch for a thread's cache takes wholly free runs of 64 blocks first, so a thread's blocks lie
// together; take() then skips the indices of those blocks still waiting in its free-index cache.
TEST(MemoryPool, ABatchTakesWholeFreeRunsAndTakeSkipsTheirCachedIndices) {
    MemoryPool pool;
    ASSERT_TRUE(pool.build(4, 1024, MemoryPool::kCacheCapacity)); // the cache holds 0 to 127
    int32_t batch[80];
    ASSERT_EQ(pool.takeBatch(batch, 80), 80);
    // One whole run fits into 80: 63 down to 0; the rest comes from the cache, 127 down to 112.
    for (int32_t i = 0; i < 80; ++i) {
        EXPECT_EQ(batch[i], i < 64 ? 63 - i : 127 - (i - 64)) << i;
    }
    for (int32_t expected = 111; expected >= 64; --expected) {
        EXPECT_EQ(blockIndexOf(pool, pool.take()), expected);
    }
    // 63 to 0 are skipped; the scan passes the four used words and caches 128 to 191.
    EXPECT_EQ(blockIndexOf(pool, pool.take()), 191);
    EXPECT_EQ(pool.getUsedCount(), 129);
    pool.releaseBatch(batch, 80);
    EXPECT_TRUE(pool.isBlockFree(0));
    EXPECT_EQ(pool.getUsedCount(), 49);
    // The search goes on after the last run taken: 64 to 127 and 128 to 191 each hold taken blocks.
    int32_t next[64];
    ASSERT_EQ(pool.takeBatch(next, 64), 64);
    EXPECT_EQ(next[0], 255);
    EXPECT_EQ(next[63], 192);
}

// The test shuffle (VESK_POOL_SHUFFLE) hands the blocks out from runs further on and each in the other order
// than the tests above show: the primed cache lowest first, a batch's run lowest first (a thread's stock then
// hands it out highest first). Only a pool that has handed nothing out takes it.
TEST(MemoryPool, TheTestShuffleHandsOutFromRunsFurtherOnInTheOtherOrder) {
    MemoryPool pool;
    ASSERT_TRUE(pool.build(4, 1024, MemoryPool::kCacheCapacity)); // 16 runs
    pool.shuffleHandOut(3 + 16);                                  // wraps to run 3: the cache holds 192 to 319
    EXPECT_EQ(blockIndexOf(pool, pool.take()), 192);
    EXPECT_EQ(blockIndexOf(pool, pool.take()), 193);
    int32_t batch[64];
    ASSERT_EQ(pool.takeBatch(batch, 64), 64);
    // Run 3 holds the two blocks taken: the batch is run 4, lowest index first.
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(batch[i], 256 + i) << i;
    }
    // Its cached indices are skipped; the cache goes on with the rest of run 3.
    EXPECT_EQ(blockIndexOf(pool, pool.take()), 194);

    MemoryPool used;
    ASSERT_TRUE(used.build(4, 1024, MemoryPool::kCacheCapacity));
    ASSERT_NE(used.take(), nullptr);
    used.shuffleHandOut(3);
    EXPECT_EQ(blockIndexOf(used, used.take()), 126) << "a pool in use keeps its order";
}

// Long-lived blocks spread over every run leave none wholly free. A batch then takes all the free blocks
// of runs at least half free, and only those: each thread's blocks still share their runs with no other
// thread's, where single blocks from the free-index cache would come from every run.
TEST(MemoryPool, ABatchTakesTheFreeBlocksOfMostlyFreeRunsWhenLongLivedBlocksFragmentThePool) {
    struct Case {
        const char* name;
        std::vector<int32_t> heldPerRun; // blocks kept in each run of 64, from its start
        std::vector<std::vector<int32_t>> runsOfBatches; // the runs each batch of 128 draws from
    };
    const std::vector<Case> cases = {
        {"one held block a run", {1, 1, 1, 1, 1, 1, 1, 1}, {{0, 1}, {2, 3}, {4, 5}}},
        {"runs under half free are passed over", {40, 1, 33, 1, 3, 1, 1, 1}, {{1, 3}, {4, 5}, {6, 7}}},
        {"a run is never split, and no single blocks fill the rest", {31, 1, 20, 1, 1, 1, 1, 1},
         {{0, 1}, {2, 3}, {4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPool pool;
        ASSERT_TRUE(pool.build(4, 512, MemoryPool::kCacheCapacity));
        const std::vector<int32_t> all = takeAll(pool);
        ASSERT_EQ(all.size(), 512u);
        for (int32_t index : all) {
            if (index % 64 >= c.heldPerRun[index / 64]) {
                ASSERT_EQ(pool.release(const_cast<uint8_t*>(byteAt(pool, index * 4u))), Release::Freed);
            }
        }
        int32_t held = 0;
        for (int32_t count : c.heldPerRun) {
            held += count;
        }
        std::set<int32_t> everyTaken;
        for (const std::vector<int32_t>& runs : c.runsOfBatches) {
            int32_t batch[128];
            const int32_t taken = pool.takeBatch(batch, 128);
            std::set<int32_t> expected;
            for (int32_t run : runs) {
                for (int32_t block = c.heldPerRun[run]; block < 64; ++block) {
                    expected.insert(run * 64 + block);
                }
            }
            EXPECT_EQ(std::set<int32_t>(batch, batch + taken), expected);
            EXPECT_EQ(taken, static_cast<int32_t>(expected.size())) << "a block was taken twice";
            EXPECT_EQ(batch[0], *expected.rbegin()) << "highest first";
            everyTaken.insert(batch, batch + taken);
            held += taken;
            EXPECT_EQ(pool.getUsedCount(), held);
        }
        // The blocks taken in batches are no longer free, so take() skips their indices in its cache.
        for (int32_t index : takeAll(pool)) {
            EXPECT_EQ(everyTaken.count(index), 0u) << index;
        }
        EXPECT_EQ(pool.getUsedCount(), 512);
    }
}

// Blocks a thread's cache gave back from a run it still partly holds leave that run half free; another
// thread's batch passes it over rather than share the run's lines with the first thread's stock.
TEST(MemoryPool, ABatchPassesOverRunsWhoseOtherBlocksWaitInAThreadsCache) {
    MemoryPool pool;
    ASSERT_TRUE(pool.build(4, 512, MemoryPool::kCacheCapacity));
    for (int32_t index : takeAll(pool)) {
        if (index % 64 != 0) { // the first block of every run is held long
            ASSERT_EQ(pool.release(const_cast<uint8_t*>(byteAt(pool, index * 4u))), Release::Freed);
        }
    }
    int32_t first[128];
    ASSERT_EQ(pool.takeBatch(first, 128), 126); // runs 0 and 1, highest first: 127 to 65, 63 to 1
    // The first thread gives back the upper halves of both runs, 127 to 96 and 63 to 32, and keeps the rest.
    pool.releaseBatch(first, 32);
    pool.releaseBatch(first + 63, 32);
    ASSERT_TRUE(pool.isBlockFree(32));
    ASSERT_FALSE(pool.isBlockFree(31));
    int32_t second[128];
    const int32_t taken = pool.takeBatch(second, 128);
    std::set<int32_t> runs;
    for (int32_t i = 0; i < taken; ++i) {
        runs.insert(second[i] / 64);
    }
    EXPECT_EQ(taken, 126);
    EXPECT_EQ(runs, (std::set<int32_t>{2, 3}));
}

// A run's 64 state bytes fill one cache line of their own: threads holding neighbouring runs then never
// write the same line (a shared line moved between cores on every take and release, halving the speed of
// four threads). Small and large state arrays come from different parts of the heap.
TEST(MemoryPool, EachRunsStateBytesStartACacheLine) {
    for (int32_t capacity : {64, 100, 6144, 65536, 124928}) {
        MemoryPool pool;
        ASSERT_TRUE(pool.build(4, capacity, MemoryPool::kCacheCapacity)) << capacity;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pool.getBlocks().states) % 64, 0u) << capacity;
    }
}

TEST(MemoryPool, BlocksReleasedIntoAFullCacheWaitForTheScan) {
    MemoryPool pool;
    ASSERT_TRUE(pool.build(4, 512, MemoryPool::kCacheCapacity));
    std::vector<void*> blocks;
    for (int i = 0; i < 192; ++i) {
        blocks.push_back(pool.take()); // 127..0, then 191..128
    }
    for (int index = 0; index < 128; ++index) {
        ASSERT_EQ(pool.release(blocks[127 - index]), Release::Freed);
    }
    ASSERT_EQ(pool.getCachedCount(), MemoryPool::kCacheCapacity);
    void* waiting = const_cast<uint8_t*>(byteAt(pool, 130 * 4));
    ASSERT_EQ(pool.release(waiting), Release::Freed); // cache full: only its bit is set
    EXPECT_TRUE(pool.isBlockFree(130));

    const std::vector<int32_t> order = takeAll(pool);
    ASSERT_EQ(order.size(), 512u - 192u + 128u + 1u);
    // The cached blocks come first, then the scan moves on from 192 and finds 130 only after wrapping.
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(order[i], 127 - i);
    }
    EXPECT_EQ(order[128], 255);
    EXPECT_EQ(order.back(), 130);
    EXPECT_EQ(std::set<int32_t>(order.begin(), order.end()).size(), order.size()) << "a block was handed out twice";
    EXPECT_EQ(pool.getUsedCount(), 512);
}

TEST(MemoryPool, AFullPoolGivesNullUntilABlockIsReleased) {
    MemoryPool pool;
    ASSERT_TRUE(pool.build(16, 40, MemoryPool::kCacheCapacity));
    const std::vector<int32_t> all = takeAll(pool);
    EXPECT_EQ(all.size(), 40u);
    EXPECT_EQ(pool.take(), nullptr);
    void* block = const_cast<uint8_t*>(byteAt(pool, 17 * 16));
    EXPECT_EQ(pool.release(block), Release::Freed);
    EXPECT_EQ(pool.take(), block);
    EXPECT_EQ(pool.take(), nullptr);
}

TEST(MemoryPool, AnAddressInsideABlockReleasesThatBlock) {
    struct Case {
        int32_t index;
        uint32_t offsetInBlock;
    };
    // The last block too: its inner addresses lie past the last block's start.
    const Case cases[] = {{0, 1}, {5, 47}, {63, 24}, {63, 47}};
    for (const Case& c : cases) {
        MemoryPool pool;
        ASSERT_TRUE(pool.build(48, 64, MemoryPool::kCacheCapacity));
        takeAll(pool);
        void* inside = const_cast<uint8_t*>(byteAt(pool, c.index * 48 + c.offsetInBlock));
        EXPECT_EQ(pool.release(inside), Release::Freed) << "block " << c.index << " + " << c.offsetInBlock;
        EXPECT_TRUE(pool.isBlockFree(c.index));
        EXPECT_EQ(pool.getUsedCount(), 63);
    }
}

TEST(MemoryPool, AddressesOutsideThePoolAreNotReleased) {
    MemoryPool pool;
    ASSERT_TRUE(pool.build(32, 64, MemoryPool::kCacheCapacity));
    int onTheStack = 0;
    EXPECT_EQ(pool.release(&onTheStack), Release::NotInPool);
    EXPECT_EQ(pool.release(const_cast<uint8_t*>(byteAt(pool, 64 * 32))), Release::NotInPool);
    EXPECT_EQ(pool.release(const_cast<uint8_t*>(byteAt(pool, 0)) - 1), Release::NotInPool);
}

TEST(MemoryPool, ASecondReleaseOfABlockIsIgnoredSoItIsNeverHandedOutTwice) {
    MemoryPool pool;
    ASSERT_TRUE(pool.build(8, 64, MemoryPool::kCacheCapacity));
    void* first = pool.take();
    void* second = pool.take();
    EXPECT_EQ(pool.release(first), Release::Freed);
    EXPECT_EQ(pool.release(first), Release::AlreadyFree);
    EXPECT_EQ(pool.getUsedCount(), 1);
    void* again = pool.take();
    EXPECT_EQ(again, first);
    EXPECT_NE(pool.take(), first);
    EXPECT_NE(again, second);
    // A block that was never taken counts as already free as well.
    EXPECT_EQ(pool.release(const_cast<uint8_t*>(byteAt(pool, 40 * 8))), Release::AlreadyFree);
}

TEST(MemoryPool, ThreadsTakingAndReleasingNeverShareABlock) {
    MemoryPool pool;
    ASSERT_TRUE(pool.build(16, 1024, MemoryPool::kCacheCapacity));
    std::atomic<int> collisions{0};
    std::vector<std::thread> threads;
    for (int t = 1; t <= 4; ++t) {
        threads.emplace_back([&pool, &collisions, t] {
            std::vector<uint32_t*> held;
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 100; ++i) {
                    auto* block = static_cast<uint32_t*>(pool.take());
                    if (block != nullptr) {
                        *block = static_cast<uint32_t>(t);
                        held.push_back(block);
                    }
                }
                for (uint32_t* block : held) {
                    if (*block != static_cast<uint32_t>(t)) {
                        ++collisions;
                    }
                    pool.release(block);
                }
                held.clear();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(collisions.load(), 0);
    EXPECT_EQ(pool.getUsedCount(), 0);
}

TEST(SmallBlockPools, EachSizeTakesTheSmallestBlockThatHoldsIt) {
    struct Case {
        size_t size;
        int pool;
    };
    const Case cases[] = {{0, 0},  {1, 0},  {4, 0},  {5, 1},  {8, 1},  {9, 2},  {16, 2},  {17, 3},   {32, 3},
                          {33, 4}, {48, 4}, {49, 5}, {64, 5}, {65, 6}, {80, 6}, {81, -1}, {4096, -1}};
    SmallBlockPools pools({64, 64, 64, 64, 64, 64, 64});
    ASSERT_TRUE(pools.isBuilt());
    for (const Case& c : cases) {
        EXPECT_EQ(SmallBlockPools::poolIndexForSize(c.size), c.pool) << c.size << " bytes";
        void* block = pools.allocate(c.size);
        if (c.pool < 0) {
            EXPECT_EQ(block, nullptr) << c.size << " bytes";
            continue;
        }
        EXPECT_TRUE(pools.getPool(c.pool).contains(block)) << c.size << " bytes";
        EXPECT_EQ(pools.release(block), Release::Freed);
    }
}

TEST(SmallBlockPools, AFullPoolDoesNotBorrowFromTheNextOne) {
    SmallBlockPools pools({2, 64, 64, 64, 64, 64, 64});
    void* a = pools.allocate(3);
    void* b = pools.allocate(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(pools.allocate(4), nullptr);
    EXPECT_NE(pools.allocate(5), nullptr);
    EXPECT_EQ(pools.release(a), Release::Freed);
    EXPECT_EQ(pools.allocate(1), a);
}

TEST(SmallBlockPools, ReleaseFindsTheOwningPoolAndRejectsOtherMemory) {
    SmallBlockPools pools({64, 64, 64, 64, 64, 64, 64});
    std::vector<void*> blocks;
    for (size_t size : {4u, 8u, 16u, 32u, 48u, 64u, 80u}) {
        blocks.push_back(pools.allocate(size));
    }
    std::vector<char> heap(32);
    EXPECT_FALSE(pools.contains(heap.data()));
    EXPECT_EQ(pools.release(heap.data()), Release::NotInPool);
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_TRUE(pools.contains(blocks[i]));
        EXPECT_EQ(pools.release(blocks[i]), Release::Freed);
        EXPECT_EQ(pools.getPool(static_cast<int>(i)).getUsedCount(), 0);
    }
}

} // namespace
