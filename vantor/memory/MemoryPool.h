#pragma once

#include "vantor/memory/PoolLock.h"

#include <cstddef>
#include <cstdint>

namespace vantor::memory {

// One pool of fixed-size blocks. A bitmap records which blocks are free (bit set) and a stack of
// known-free indices makes taking and releasing a block constant time; the bitmap is scanned only when
// that stack runs dry. The pool's memory comes from the system heap at build time and never grows.
class MemoryPool {
public:
    static constexpr int32_t kCacheCapacity = 128;
    // A refill fills only half the cache, leaving room for the indices of blocks released afterwards.
    static constexpr int32_t kRefillCount = 64;

    enum class Release {
        Freed,       // the block is free again
        AlreadyFree, // the block was free before: nothing changed
        NotInPool,   // the address lies outside the pool: nothing changed
    };

    MemoryPool() = default;
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Takes the pool's memory and bitmap from the system heap (never through the engine's own hooks) and
    // primes the free-index cache with the indices 0 to initialCacheCount - 1, so the first block handed out
    // is the highest of them. Answers false, leaving the pool unbuilt, when the heap refuses memory.
    bool build(uint32_t blockSize, int32_t capacity, int32_t initialCacheCount);
    bool isBuilt() const { return m_base != nullptr; }

    // A free block, or null when every block is in use. The block's contents are left as they are.
    void* take();
    // Releases the block holding the address (any address inside a block releases that block).
    Release release(void* address);

    bool contains(const void* address) const {
        const auto value = reinterpret_cast<uintptr_t>(address);
        return value - reinterpret_cast<uintptr_t>(m_base) < m_byteSize;
    }

    const void* getBase() const { return m_base; }
    uint32_t getBlockSize() const { return m_blockSize; }
    int32_t getCapacity() const { return m_capacity; }
    int32_t getUsedCount() const;
    int32_t getCachedCount() const;
    bool isBlockFree(int32_t index) const;

private:
    // Refills the empty cache from the bitmap, starting at the scan cursor. Runs locked, and only while the
    // pool is not full, so at least one free block exists.
    void refillCache();

    uint8_t* m_base = nullptr;
    uint32_t* m_bitmap = nullptr;
    int32_t m_freeIndexCache[kCacheCapacity] = {};
    int32_t m_cacheCount = 0;
    int32_t m_scanCursor = 0;
    int32_t m_usedCount = 0;
    int32_t m_capacity = 0;
    uint32_t m_blockSize = 0;
    uintptr_t m_byteSize = 0;
    mutable PoolLock m_lock;
};

} // namespace vantor::memory
