#include "vantor/memory/MemoryPool.h"

#include "bkf/SpinLock.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace vantor::memory {

namespace {
constexpr int32_t kBitsPerWord = 32;
// A run: 64 neighbouring blocks, two bitmap words. Their 64 state bytes fill one cache line, and their
// memory starts and ends on cache-line boundaries when the pool's memory does (the small-block pools').
constexpr int32_t kRunBlocks = 64;
constexpr int32_t kWordsPerRun = kRunBlocks / kBitsPerWord;
// How many runs a batch looks through for wholly free ones before it takes single blocks.
constexpr int32_t kMaxRunsScanned = 32;
// Where long-lived blocks are spread over every run, a batch takes all the free blocks of runs that have
// at least this many (and no block in another thread's stock), rather than single blocks scattered among
// other threads' runs.
constexpr int32_t kMinFreeInRun = kRunBlocks / 2;
// Blocks up to this size keep the index multiply exact over kMaxPoolBytes.
constexpr uint32_t kMaxBlockSize = 1u << 16;
// The state bytes start on a cache line, so the 64 of each run fill a line no other run's blocks share.
constexpr size_t kCacheLineBytes = 64;

inline uint32_t bitOf(int32_t index) {
    return 1u << (static_cast<uint32_t>(index) % kBitsPerWord);
}
} // namespace

MemoryPool::~MemoryPool() {
    // Lent memory goes back to its owner as it came.
    unpoisonMemory(m_blocks.base, m_byteSize);
    if (m_ownsMemory) {
        std::free(m_blocks.base);
    }
    std::free(m_bitmap);
    std::free(m_blocks.states);
}

bool MemoryPool::build(uint32_t blockSize, int32_t capacity, int32_t initialCacheCount, void* memory) {
    if (isBuilt() || blockSize == 0 || blockSize > kMaxBlockSize || capacity <= 0) {
        return false;
    }
    const size_t byteSize = static_cast<size_t>(capacity) * blockSize;
    if (byteSize > kMaxPoolBytes) {
        return false;
    }
    // One spare word, all ones like the rest: the scan never reads bits past the capacity.
    const size_t bitmapBytes = static_cast<size_t>(capacity) / 8 + 4;
    auto* base = static_cast<uint8_t*>(memory != nullptr ? memory : std::malloc(byteSize));
    auto* bitmap = static_cast<uint32_t*>(std::malloc(bitmapBytes));
    const size_t stateBytes = (static_cast<size_t>(capacity) + kCacheLineBytes - 1) / kCacheLineBytes * kCacheLineBytes;
    auto* states = static_cast<uint8_t*>(std::aligned_alloc(kCacheLineBytes, stateBytes));
    if (base == nullptr || bitmap == nullptr || states == nullptr) {
        if (memory == nullptr) {
            std::free(base);
        }
        std::free(bitmap);
        std::free(states);
        return false;
    }
    std::memset(bitmap, 0xFF, bitmapBytes);
    std::memset(states, 0, stateBytes); // no caller holds a block
    m_bitmap = bitmap;
    m_blocks.states = states;
    m_ownsMemory = memory == nullptr;
    m_blocks.blockSize = blockSize;
    m_blocks.reciprocal = ((uint64_t{1} << Blocks::kReciprocalShift) + blockSize - 1) / blockSize;
    m_capacity = capacity;
    m_byteSize = byteSize;
    m_scanCursor = 0;
    m_runCursor = 0;
    m_usedCount = 0;
    m_cacheCount = initialCacheCount < kCacheCapacity ? initialCacheCount : kCacheCapacity;
    if (m_cacheCount > capacity) {
        m_cacheCount = capacity;
    }
    for (int32_t i = 0; i < m_cacheCount; ++i) {
        m_freeIndexCache[i] = i;
    }
    m_blocks.base = base;
    poisonMemory(base, byteSize); // every block is free
    return true;
}

void MemoryPool::shuffleHandOut(int32_t offsetRuns) {
    if (!isBuilt() || m_usedCount != 0 || offsetRuns <= 0) {
        return;
    }
    const int32_t runs = m_capacity / kRunBlocks;
    m_runCursor = runs > 0 ? offsetRuns % runs : 0;
    // The first blocks come from the primed cache: the same count, from the offset on, lowest on top.
    const int32_t first = std::min(m_runCursor * kRunBlocks, m_capacity - m_cacheCount);
    for (int32_t i = 0; i < m_cacheCount; ++i) {
        m_freeIndexCache[i] = first + m_cacheCount - 1 - i;
    }
    m_scanCursor = first + m_cacheCount < m_capacity ? first + m_cacheCount : 0;
    m_lowestFirst = true;
}

// Inlined into the batch loops: a batch moves up to 128 blocks under one hold of the lock.
[[gnu::always_inline]] inline int32_t MemoryPool::takeIndexLocked() {
    if (m_usedCount >= m_capacity) {
        return -1;
    }
    for (;;) {
        if (m_cacheCount <= 0) {
            refillCache();
            if (m_cacheCount < 1) {
                return -1;
            }
        }
        const int32_t index = m_freeIndexCache[--m_cacheCount];
        uint32_t& word = m_bitmap[index / kBitsPerWord];
        // A cached index whose block left with a whole run (takeFreeRunsLocked) is skipped.
        if ((word & bitOf(index)) != 0) [[likely]] {
            word &= ~bitOf(index);
            ++m_usedCount;
            return index;
        }
    }
}

int32_t MemoryPool::takeFreeRunsLocked(int32_t* indices, int32_t count) {
    // A last, partial run holds bits past the capacity: only whole runs count.
    const int32_t runs = m_capacity / kRunBlocks;
    if (runs == 0 || count < kRunBlocks) {
        return 0;
    }
    int32_t taken = 0;
    int32_t run = m_runCursor < runs ? m_runCursor : 0;
    const int32_t scanned = runs < kMaxRunsScanned ? runs : kMaxRunsScanned;
    for (int32_t i = 0; i < scanned && taken + kRunBlocks <= count; ++i) {
        uint32_t* words = m_bitmap + run * kWordsPerRun;
        if (words[0] == ~0u && words[1] == ~0u) {
            words[0] = 0;
            words[1] = 0;
            for (int32_t block = 0; block < kRunBlocks; ++block) {
                indices[taken++] = run * kRunBlocks + block;
            }
        }
        if (++run >= runs) {
            run = 0;
        }
    }
    m_runCursor = run;
    m_usedCount += taken;
    // Handed out highest first, as take() hands out a freshly built pool's blocks.
    if (!m_lowestFirst) {
        std::reverse(indices, indices + taken);
    }
    return taken;
}

int32_t MemoryPool::takeMostlyFreeRunsLocked(int32_t* indices, int32_t count, int32_t first) {
    const int32_t runs = m_capacity / kRunBlocks;
    if (runs == 0 || count < kRunBlocks) {
        return 0;
    }
    int32_t taken = 0;
    int32_t run = first < runs ? first : 0;
    const int32_t scanned = runs < kMaxRunsScanned ? runs : kMaxRunsScanned;
    for (int32_t i = 0; i < scanned && count - taken >= kMinFreeInRun; ++i) {
        uint32_t* words = m_bitmap + run * kWordsPerRun;
        const auto free = static_cast<int32_t>(std::popcount(words[0]) + std::popcount(words[1]));
        if (free >= kMinFreeInRun && free <= count - taken && !hasBlocksInThreadCaches(run)) {
            for (int32_t word = 0; word < kWordsPerRun; ++word) {
                for (uint32_t bits = words[word]; bits != 0; bits &= bits - 1) {
                    indices[taken++] = (run * kWordsPerRun + word) * kBitsPerWord + std::countr_zero(bits);
                }
                words[word] = 0;
            }
        }
        if (++run >= runs) {
            run = 0;
        }
    }
    m_usedCount += taken;
    if (!m_lowestFirst) {
        std::reverse(indices, indices + taken);
    }
    return taken;
}

// The state bytes are read without the threads' caches' knowledge: a block changing hands meanwhile only
// makes the choice of run a little worse, never wrong, as the bitmap alone says which blocks are free.
bool MemoryPool::hasBlocksInThreadCaches(int32_t run) const {
    const uint32_t* words = m_bitmap + run * kWordsPerRun;
    const uint64_t out = ~(uint64_t{words[1]} << kBitsPerWord | words[0]);
    for (uint64_t bits = out; bits != 0; bits &= bits - 1) {
        const int32_t index = run * kRunBlocks + std::countr_zero(bits);
        if (std::atomic_ref<uint8_t>(m_blocks.states[index]).load(std::memory_order_relaxed) != Blocks::kHeld) {
            return true;
        }
    }
    return false;
}

[[gnu::always_inline]] inline void MemoryPool::releaseIndexLocked(int32_t index) {
    m_bitmap[index / kBitsPerWord] |= bitOf(index);
    if (m_cacheCount < kCacheCapacity) {
        m_freeIndexCache[m_cacheCount++] = index;
    }
    --m_usedCount;
}

void* MemoryPool::take(std::size_t usedBytes) {
    if (!isBuilt()) {
        return nullptr;
    }
    int32_t index;
    {
        bkf::ScopedLock<PoolLock> hold(m_lock);
        index = takeIndexLocked();
    }
    return index >= 0 ? m_blocks.handOut(index, usedBytes) : nullptr;
}

MemoryPool::Release MemoryPool::release(void* address) {
    if (!contains(address)) {
        return Release::NotInPool;
    }
    const int32_t index = m_blocks.indexOf(address);
    bkf::ScopedLock<PoolLock> hold(m_lock);
    // A block released twice must not enter the cache twice, or it would be handed out to two owners.
    // The state byte also catches a block that waits in a thread's cache.
    if (!m_blocks.giveBack(index)) {
        return Release::AlreadyFree;
    }
    releaseIndexLocked(index);
    return Release::Freed;
}

int32_t MemoryPool::takeBatch(int32_t* indices, int32_t count) {
    if (!isBuilt()) {
        return 0;
    }
    bkf::ScopedLock<PoolLock> hold(m_lock);
    const int32_t firstRun = m_runCursor;
    int32_t taken = takeFreeRunsLocked(indices, count);
    if (taken == 0) {
        taken = takeMostlyFreeRunsLocked(indices, count, firstRun);
        if (taken > 0) {
            // A shorter batch whose blocks share no run with another thread's is worth more than a full one.
            return taken;
        }
    }
    while (taken < count) {
        const int32_t index = takeIndexLocked();
        if (index < 0) {
            break;
        }
        indices[taken++] = index;
    }
    return taken;
}

void MemoryPool::releaseBatch(const int32_t* indices, int32_t count) {
    bkf::ScopedLock<PoolLock> hold(m_lock);
    for (int32_t i = 0; i < count; ++i) {
        releaseIndexLocked(indices[i]);
    }
}

void MemoryPool::refillCache() {
    int32_t cursor = m_scanCursor;
    if (m_bitmap[cursor / kBitsPerWord] == 0) {
        cursor = (cursor + kBitsPerWord) / kBitsPerWord * kBitsPerWord;
        if (cursor >= m_capacity) {
            cursor = 0;
        }
    }
    int32_t found = 0;
    for (;;) {
        const uint32_t word = m_bitmap[cursor / kBitsPerWord];
        if (cursor % kBitsPerWord == 0 && word == 0) {
            // A whole word of blocks in use is skipped in one step.
            cursor += kBitsPerWord;
            if (cursor >= m_capacity) {
                cursor = 0;
            }
            continue;
        }
        if ((word & bitOf(cursor)) != 0) {
            m_freeIndexCache[m_cacheCount++] = cursor;
            ++found;
            if (m_cacheCount >= kRefillCount || found + m_usedCount >= m_capacity) {
                break;
            }
        }
        if (++cursor >= m_capacity) {
            cursor = 0;
        }
    }
    m_scanCursor = cursor + 1 >= m_capacity ? 0 : cursor + 1;
}

int32_t MemoryPool::getUsedCount() const {
    bkf::ScopedLock<PoolLock> hold(m_lock);
    return m_usedCount;
}

int32_t MemoryPool::getCachedCount() const {
    bkf::ScopedLock<PoolLock> hold(m_lock);
    return m_cacheCount;
}

bool MemoryPool::isBlockFree(int32_t index) const {
    if (!isBuilt() || index < 0 || index >= m_capacity) {
        return false;
    }
    bkf::ScopedLock<PoolLock> hold(m_lock);
    return (m_bitmap[index / kBitsPerWord] & bitOf(index)) != 0;
}

} // namespace vantor::memory
