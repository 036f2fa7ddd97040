/*
 * Moves block indices between one thread's stocks and the shared pools. Each stock is a stack
 * topped at count - 1, so its lowest entries have waited longest. The pools must be built before
 * the cache and outlive it.
 */
#include "vantor/memory/ThreadBlockCache.h"

#include <cstring>

namespace vantor::memory {

ThreadBlockCache::ThreadBlockCache(SmallBlockPools& pools) : m_map(pools.getAddressMap()) {
    for (int i = 0; i < SmallBlockPools::kPoolCount; ++i) {
        Stock& stock = m_stocks[i];
        m_stockOfPool[i] = &stock;
        stock.pool = &pools.getPool(i);
        stock.blocks = stock.pool->getBlocks();
        stock.limit = limitFor(stock.pool->getCapacity());
        stock.batch = batchFor(stock.pool->getCapacity());
    }
    for (std::size_t size = 0; size <= SmallBlockPools::kLargestBlock; ++size) {
        m_stockForSize[size] = &m_stocks[SmallBlockPools::poolIndexForSize(size)];
    }
}

// Capacity 6144 gives 384; 124928 gives 7808, cut to 512.
int32_t ThreadBlockCache::limitFor(int32_t capacity) {
    const int32_t share = capacity / 16;
    return share > kMaxBlocks ? kMaxBlocks : share < 1 ? 1 : share;
}

// Never above the limit, so a full stock can spare a batch: capacity 64 gives limit 4, batch 2.
int32_t ThreadBlockCache::batchFor(int32_t capacity) {
    const int32_t half = limitFor(capacity) / 2;
    return half > kMaxBatch ? kMaxBatch : half < 1 ? 1 : half;
}

// The stock must be empty: entries are written from index 0.
void* ThreadBlockCache::refillAndHandOut(Stock& stock, std::size_t usedBytes) {
    int32_t taken[kMaxBatch];
    const int32_t count = stock.pool->takeBatch(taken, stock.batch);
    // Stacked so that the first block the pool handed out comes out first here too.
    for (int32_t i = 0; i < count; ++i) {
        stock.indices[count - 1 - i] = taken[i];
    }
    if (count == 0) {
        return nullptr;
    }
    stock.count = count - 1;
    return stock.blocks.handOut(stock.indices[count - 1], usedBytes);
}

void ThreadBlockCache::returnOldestAndKeep(Stock& stock, int32_t index) {
    const int32_t batch = stock.batch;
    // Released before the move overwrites them: with 512 held and batch 128, 384 slide down and
    // the new index makes 385.
    stock.pool->releaseBatch(stock.indices, batch);
    stock.count -= batch;
    std::memmove(stock.indices, stock.indices + batch, static_cast<std::size_t>(stock.count) * sizeof(int32_t));
    stock.indices[stock.count++] = index;
}

void ThreadBlockCache::flush() {
    for (Stock& stock : m_stocks) {
        if (stock.count > 0) {
            stock.pool->releaseBatch(stock.indices, static_cast<int32_t>(stock.count));
            // Keeps the destructor's flush from returning these blocks again.
            stock.count = 0;
        }
    }
}

} // namespace vantor::memory
