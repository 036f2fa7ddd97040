#pragma once

#include "vantor/memory/SmallBlockPools.h"

#include <cstddef>
#include <cstdint>

namespace vantor::memory {

// One thread's stock of small blocks in front of a set of small-block pools. Taking and releasing a block
// here touches no lock and no memory shared with other threads; blocks move to and from the pools in
// batches, under one hold of a pool's lock per batch.
//
// A block is counted as used by its pool while it waits here, so a pool's used count never goes below
// what callers hold. Each stock is capped by a sixteenth of its pool's capacity (and kMaxBlocks), so
// the threads' stocks cannot starve one another. The pool's state byte of each block still tells a
// held block from a free one: a second release is refused here as in the pool. The stock goes back to
// the pools when the cache is flushed or destroyed (the program's caches at their thread's exit).
// Used by one thread only.
class ThreadBlockCache {
public:
    // Once warm, a stock this size serves a burst of up to 256 blocks taken and then released without
    // its pool; a stock just the size of the burst would move a batch in and out on every burst.
    static constexpr int32_t kMaxBlocks = 512;
    static constexpr int32_t kMaxBatch = 128;

    explicit ThreadBlockCache(SmallBlockPools& pools);
    ~ThreadBlockCache() { flush(); }
    ThreadBlockCache(const ThreadBlockCache&) = delete;
    ThreadBlockCache& operator=(const ThreadBlockCache&) = delete;

    // A block of the pool that serves the size; null above 80 bytes or when the pool has no block left.
    void* allocate(std::size_t size) {
        if (size > SmallBlockPools::kLargestBlock) {
            return nullptr;
        }
        if (!hasStockFor(size)) [[unlikely]] {
            return refillAndHandOut(*m_stockForSize[size], size);
        }
        return takeFromStock(size);
    }

    // The two steps of allocate() when the stock has a block, for callers that go elsewhere when it is
    // empty (the program's entry points): no refill, no null to test. The size is at most 80 bytes.
    bool hasStockFor(std::size_t size) const { return m_stockForSize[size]->count != 0; }
    void* takeFromStock(std::size_t size) {
        Stock& stock = *m_stockForSize[size];
        return stock.blocks.handOut(stock.indices[--stock.count], size);
    }

    // Releases the block holding the address into this thread's stock.
    MemoryPool::Release release(void* address) {
        const SmallBlockPools::AddressMap::Place place = m_map.locate(address);
        if (place.pool < 0) {
            return MemoryPool::Release::NotInPool;
        }
        Stock& stock = *m_stockOfPool[place.pool];
        const int32_t index = stock.blocks.indexAt(place.offset);
        if (!stock.blocks.giveBack(index)) {
            return MemoryPool::Release::AlreadyFree;
        }
        if (stock.count == stock.limit) [[unlikely]] {
            returnOldestAndKeep(stock, index);
        } else {
            stock.indices[stock.count++] = index;
        }
        return MemoryPool::Release::Freed;
    }

    // Gives every block of the stock back to its pool.
    void flush();

    // The cap of a stock in front of a pool of the capacity, and how many blocks move at once.
    static int32_t limitFor(int32_t capacity);
    static int32_t batchFor(int32_t capacity);
    int32_t getStockCount(int pool) const { return static_cast<int32_t>(m_stocks[pool].count); }
    int32_t getStockLimit(int pool) const { return static_cast<int32_t>(m_stocks[pool].limit); }

private:
    struct Stock {
        MemoryPool::Blocks blocks;
        MemoryPool* pool = nullptr;
        // Pointer-sized, as they index the array on the fast paths.
        intptr_t count = 0;
        intptr_t limit = 0;
        int32_t batch = 0; // blocks moved at once
        int32_t indices[kMaxBlocks];
    };

    // Takes a batch from the pool and hands out its first block for usedBytes; null when the pool had none.
    void* refillAndHandOut(Stock& stock, std::size_t usedBytes);
    // The stock is full: gives the batch that waited longest back to the pool, keeping the recently
    // released (warm) blocks, then keeps the released index.
    static void returnOldestAndKeep(Stock& stock, int32_t index);

    // Copies of what the pools never change, so that the fast paths read only this thread's memory.
    SmallBlockPools::AddressMap m_map;
    // The stock serving each request size, and each pool's: one load instead of a lookup and a multiply.
    Stock* m_stockForSize[SmallBlockPools::kLargestBlock + 1];
    Stock* m_stockOfPool[SmallBlockPools::kPoolCount];
    Stock m_stocks[SmallBlockPools::kPoolCount];
};

} // namespace vantor::memory
