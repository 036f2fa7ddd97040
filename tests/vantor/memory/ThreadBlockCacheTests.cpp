#include "vantor/memory/ThreadBlockCache.h"

#include "PoolBlockIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using vantor::memory::MemoryPool;
using vantor::memory::SmallBlockPools;
using vantor::memory::ThreadBlockCache;
using vantor::testing::blockIndexOf;
using Release = MemoryPool::Release;

constexpr SmallBlockPools::Capacities kEvenCapacities = {1024, 1024, 1024, 1024, 1024, 1024, 1024};

TEST(ThreadBlockCache, HandsOutBlocksInThePoolsOrderAndTheyCountAsUsedWhileCached) {
    SmallBlockPools pools(kEvenCapacities);
    ThreadBlockCache cache(pools);
    const MemoryPool& pool = pools.getPool(0);
    const int32_t batch = ThreadBlockCache::batchFor(1024);
    // As the pool itself would: right after building, 127, 126, 125 and 124 come first.
    for (int32_t expected : {127, 126, 125, 124}) {
        void* block = cache.allocate(3);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(blockIndexOf(pool, block), expected);
    }
    EXPECT_EQ(pool.getUsedCount(), batch);
    EXPECT_EQ(cache.getStockCount(0), batch - 4);

    void* block = cache.allocate(4);
    EXPECT_EQ(cache.release(block), Release::Freed);
    EXPECT_EQ(cache.allocate(1), block) << "the block released last is taken first";
    EXPECT_EQ(cache.release(block), Release::Freed);
    EXPECT_EQ(pool.getUsedCount(), batch) << "released blocks wait in the cache, still counted as used";
    cache.flush();
    EXPECT_EQ(cache.getStockCount(0), 0);
    EXPECT_EQ(pool.getUsedCount(), 4);
    EXPECT_EQ(cache.allocate(81), nullptr);
}

// The state byte of each block catches a second release wherever the block waits: in a cache, in the
// pool, or never handed out at all.
TEST(ThreadBlockCache, ASecondReleaseIsRefusedWhereverTheBlockWaits) {
    enum class Path { Cache, Pool };
    struct Case {
        const char* name;
        Path first;
        Path second;
    };
    const Case cases[] = {
        {"twice into the cache", Path::Cache, Path::Cache},
        {"into the cache, then the pool", Path::Cache, Path::Pool},
        {"into the pool, then the cache", Path::Pool, Path::Cache},
        {"twice into the pool", Path::Pool, Path::Pool},
    };
    for (const Case& c : cases) {
        SmallBlockPools pools(kEvenCapacities);
        ThreadBlockCache cache(pools);
        auto release = [&](Path path, void* block) {
            return path == Path::Cache ? cache.release(block) : pools.release(block);
        };
        void* block = cache.allocate(40);
        void* other = cache.allocate(40);
        EXPECT_EQ(release(c.first, block), Release::Freed) << c.name;
        EXPECT_EQ(release(c.second, block), Release::AlreadyFree) << c.name;
        // Every block of the pool is handed out exactly once afterwards.
        std::set<void*> handedOut{other};
        while (void* next = cache.allocate(40)) {
            EXPECT_TRUE(handedOut.insert(next).second) << c.name << ": a block was handed out twice";
        }
        EXPECT_EQ(handedOut.size(), 1024u) << c.name;
    }
    // A block that waits in the cache without ever having been handed out is free as well.
    SmallBlockPools pools(kEvenCapacities);
    ThreadBlockCache cache(pools);
    void* first = cache.allocate(8); // index 127 of the 8-byte pool; 126 and below wait in the cache
    void* waiting = static_cast<uint8_t*>(first) - 8;
    EXPECT_EQ(cache.release(waiting), Release::AlreadyFree);
    EXPECT_EQ(pools.release(waiting), Release::AlreadyFree);
}

// Each request size takes its block from the pool serving it, and a release finds the block's pool from the
// address alone: any byte of a block is that block, while an address in a slot's unused tail, before the
// pools or past them lies in no pool.
TEST(ThreadBlockCache, EachSizeComesFromItsPoolAndAReleaseFindsItByAddress) {
    SmallBlockPools pools(kEvenCapacities);
    ThreadBlockCache cache(pools);
    for (std::size_t size = 0; size <= SmallBlockPools::kLargestBlock; ++size) {
        auto* block = static_cast<uint8_t*>(cache.allocate(size));
        const MemoryPool& pool = pools.getPool(SmallBlockPools::poolIndexForSize(size));
        EXPECT_TRUE(pool.contains(block)) << size << " bytes";
        EXPECT_EQ(cache.release(block + pool.getBlockSize() - 1), Release::Freed) << size << " bytes";
    }

    const uintptr_t base = pools.getAddressMap().regionBase;
    const uintptr_t slot = SmallBlockPools::kSlotBytes;
    const uintptr_t thirdPoolEnd = base + 3 * slot + pools.getPool(3).getByteSize();
    struct Case {
        const char* name;
        uintptr_t address;
        Release expected;
    };
    const Case cases[] = {
        {"the last byte of a pool's last block, never handed out", thirdPoolEnd - 1, Release::AlreadyFree},
        {"the first byte past a pool's last block", thirdPoolEnd, Release::NotInPool},
        {"the last byte of a slot", base + 4 * slot - 1, Release::NotInPool},
        {"the byte before the first pool", base - 1, Release::NotInPool},
        {"the first byte past the last slot", base + SmallBlockPools::kRegionBytes, Release::NotInPool},
        {"null", 0, Release::NotInPool},
    };
    for (const Case& c : cases) {
        auto* address = reinterpret_cast<void*>(c.address);
        EXPECT_EQ(cache.release(address), c.expected) << c.name;
        EXPECT_EQ(pools.release(address), c.expected) << c.name;
    }
}

TEST(ThreadBlockCache, AStockIsCappedByItsPoolsCapacity) {
    struct Case {
        int32_t capacity;
        int32_t limit;
    };
    const Case cases[] = {{2, 1}, {64, 4}, {1024, 64}, {6144, 384}, {124928, 512}};
    for (const Case& c : cases) {
        SmallBlockPools::Capacities capacities;
        capacities.fill(c.capacity);
        SmallBlockPools pools(capacities);
        ThreadBlockCache cache(pools);
        EXPECT_EQ(cache.getStockLimit(2), c.limit) << c.capacity;
        std::vector<void*> blocks;
        while (void* block = cache.allocate(16)) {
            blocks.push_back(block);
        }
        EXPECT_EQ(static_cast<int32_t>(blocks.size()), c.capacity) << "every block can still be had";
        for (void* block : blocks) {
            EXPECT_EQ(cache.release(block), Release::Freed);
            EXPECT_LE(cache.getStockCount(2), c.limit);
        }
        EXPECT_EQ(pools.getPool(2).getUsedCount(), cache.getStockCount(2)) << c.capacity;
    }
}

// Blocks taken on one thread and released on another go back through the releasing thread's cache;
// when the caches are gone every block is back in its pool, and no block ever had two holders.
TEST(ThreadBlockCache, ThreadsPassingBlocksAroundNeverShareOne) {
    SmallBlockPools pools(kEvenCapacities);
    std::mutex handOverLock;
    std::vector<uint32_t*> handedOver;
    std::atomic<int> collisions{0};
    std::vector<std::thread> threads;
    for (uint32_t tag = 1; tag <= 4; ++tag) {
        threads.emplace_back([&, tag] {
            ThreadBlockCache cache(pools);
            std::vector<uint32_t*> held;
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 60; ++i) {
                    if (auto* block = static_cast<uint32_t*>(cache.allocate(32))) {
                        *block = tag;
                        held.push_back(block);
                    }
                }
                std::vector<uint32_t*> foreign;
                {
                    std::lock_guard<std::mutex> hold(handOverLock);
                    foreign.swap(handedOver);
                    handedOver.assign(held.begin() + static_cast<std::ptrdiff_t>(held.size() / 2), held.end());
                }
                held.resize(held.size() / 2);
                for (uint32_t* block : held) {
                    if (*block != tag) {
                        ++collisions;
                    }
                    cache.release(block);
                }
                held.clear();
                for (uint32_t* block : foreign) {
                    cache.release(block);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ThreadBlockCache last(pools);
    for (uint32_t* block : handedOver) {
        EXPECT_EQ(last.release(block), Release::Freed);
    }
    last.flush();
    EXPECT_EQ(collisions.load(), 0);
    EXPECT_EQ(pools.getPool(3).getUsedCount(), 0);
}

} // namespace
