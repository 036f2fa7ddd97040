#pragma once

#include "vantor/memory/MemoryPoisoning.h"
#include "vantor/memory/PoolLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vantor::memory {

// One pool of fixed-size blocks. A bitmap records which blocks the pool holds (bit set) and a stack of
// known-free indices makes taking and releasing a block constant time; the bitmap is scanned only when
// that stack runs dry. The pool's memory is taken at build time and never grows.
//
// Blocks also leave the pool in batches for the per-thread caches (ThreadBlockCache.h): the pool counts
// them as used until they come back. One state byte per block says whether a caller holds it, so a
// second release is caught wherever the block waits, in the pool or in some thread's cache.
//
// In AddressSanitizer builds the pool's memory is poisoned while no caller holds it (MemoryPoisoning.h):
// a block handed out is addressable for the bytes its caller asked for, and poisoned again when it is
// released, so a use after release or an overflow inside a block is reported as on the heap.
class MemoryPool {
public:
    static constexpr int32_t kCacheCapacity = 128;
    // A refill fills only half the cache, leaving room for the indices of blocks released afterwards.
    static constexpr int32_t kRefillCount = 64;
    // Block indices come from a multiply instead of a division, exact for pools up to this size.
    static constexpr std::size_t kMaxPoolBytes = std::size_t{1} << 24;

    enum class Release {
        Freed,       // the block is free again
        AlreadyFree, // no caller held the block: nothing changed
        NotInPool,   // the address lies outside the pool: nothing changed
    };

    MemoryPool() = default;
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Takes the pool's memory (unless the caller lends it), bitmap and state bytes from the system heap
    // (never through the engine's own hooks) and primes the free-index cache with the indices 0 to
    // initialCacheCount - 1, so the first block handed out is the highest of them. Answers false, leaving
    // the pool unbuilt, when the heap refuses memory or the pool would exceed kMaxPoolBytes.
    bool build(uint32_t blockSize, int32_t capacity, int32_t initialCacheCount, void* memory = nullptr);
    bool isBuilt() const { return m_blocks.base != nullptr; }
    // A test setting, right after build and before any block is handed out: the pool hands its blocks out
    // from offsetRuns runs (of 64 blocks) further on, wrapping, and lowest index first where it would
    // hand out highest first. Blocks taken one after the other then lie in another order of addresses,
    // so a run of the program under it shows whether any order of addresses decides what it does.
    void shuffleHandOut(int32_t offsetRuns);

    // A free block, or null when every block is in use. The block's contents are left as they are; its
    // first usedBytes are addressable (the whole block without a size).
    void* take() { return take(m_blocks.blockSize); }
    void* take(std::size_t usedBytes);
    // Releases the block holding the address (any address inside a block releases that block).
    Release release(void* address);

    // Batches for the per-thread caches, each under one hold of the lock. takeBatch moves up to count
    // blocks out of the pool and answers how many it moved; no caller holds them yet. It takes wholly free
    // runs of 64 neighbouring blocks first (aligned to 64, highest index first), then single blocks in the
    // order take() would hand them out: a thread's blocks and their state bytes then share no cache line
    // with another thread's, which would pass the line back and forth between cores on every take and
    // release. Where long-lived blocks leave no run among those it looks at wholly free, it takes all the
    // free blocks of runs at least half free whose other blocks callers hold, and then stops: a shorter
    // batch, but on lines no other thread's stock uses. releaseBatch gives back blocks that no caller holds.
    int32_t takeBatch(int32_t* indices, int32_t count);
    void releaseBatch(const int32_t* indices, int32_t count);

    // Where the blocks are and what state each is in: what taking a block from a batch and giving it
    // back need. Fixed once the pool is built, so a thread's cache keeps a copy of its own and never
    // reads the pool's object, whose lock and counters other threads write.
    struct Blocks {
        static constexpr uint8_t kNotHeld = 0;
        static constexpr uint8_t kHeld = 1;
        static constexpr int kReciprocalShift = 40;

        uint8_t* base = nullptr;
        uint8_t* states = nullptr;
        uint64_t reciprocal = 0; // ceil(2^40 / block size): an index is a multiply, not a division
        std::size_t blockSize = 0; // pointer-sized: it multiplies an index on the fast paths

        // A block moved out by takeBatch goes to a caller, who asked for usedBytes of it.
        void* handOut(int32_t index, std::size_t usedBytes) const {
            std::atomic_ref<uint8_t>(states[index]).store(kHeld, std::memory_order_relaxed);
            uint8_t* block = base + static_cast<std::size_t>(index) * blockSize;
            unpoisonMemory(block, usedBytes);
            return block;
        }
        // A caller gives the block back; false when no caller held it (a second release).
        bool giveBack(int32_t index) const {
            std::atomic_ref<uint8_t> state(states[index]);
            if (state.load(std::memory_order_relaxed) != kHeld) {
                return false;
            }
            state.store(kNotHeld, std::memory_order_relaxed);
            poisonMemory(base + static_cast<std::size_t>(index) * blockSize, blockSize);
            return true;
        }
        // The index of the block holding an address inside the pool.
        int32_t indexOf(const void* address) const {
            return indexAt(static_cast<uint64_t>(static_cast<const uint8_t*>(address) - base));
        }
        // The index of the block holding the byte at an offset from the pool's first block.
        int32_t indexAt(uint64_t offset) const { return static_cast<int32_t>((offset * reciprocal) >> kReciprocalShift); }
    };

    const Blocks& getBlocks() const { return m_blocks; }

    bool contains(const void* address) const {
        const auto value = reinterpret_cast<uintptr_t>(address);
        return value - reinterpret_cast<uintptr_t>(m_blocks.base) < m_byteSize;
    }

    const void* getBase() const { return m_blocks.base; }
    uint32_t getBlockSize() const { return static_cast<uint32_t>(m_blocks.blockSize); }
    std::size_t getByteSize() const { return m_byteSize; }
    int32_t getCapacity() const { return m_capacity; }
    // Blocks out of the pool: those callers hold and those waiting in threads' caches.
    int32_t getUsedCount() const;
    int32_t getCachedCount() const;
    bool isBlockFree(int32_t index) const;

private:
    // The take steps without the state byte; the lock is held.
    int32_t takeIndexLocked();
    // Takes the wholly free runs among the next few after the run cursor, while count has room for a whole
    // run; answers how many blocks it took. Their indices left in the free-index cache are skipped when
    // they come up there.
    int32_t takeFreeRunsLocked(int32_t* indices, int32_t count);
    // Where none of the runs looked at was wholly free: takes every free block of each of the same runs
    // (from first on) that has at least half its blocks free and none waiting in a thread's cache, while
    // they fit into count. A run's free blocks then go to one thread, sharing their lines only with blocks
    // callers hold (long-lived ones, typically), not with another thread's stock. Answers how many it took.
    int32_t takeMostlyFreeRunsLocked(int32_t* indices, int32_t count, int32_t first);
    // Whether blocks of the run out of the pool wait in a thread's cache (no caller holds them).
    bool hasBlocksInThreadCaches(int32_t run) const;
    void releaseIndexLocked(int32_t index);
    // Refills the empty cache from the bitmap, starting at the scan cursor. Runs locked, and only while the
    // pool is not full, so at least one free block exists.
    void refillCache();

    Blocks m_blocks;
    uint32_t* m_bitmap = nullptr;
    int32_t m_freeIndexCache[kCacheCapacity] = {};
    int32_t m_cacheCount = 0;
    int32_t m_scanCursor = 0;
    int32_t m_runCursor = 0; // where takeFreeRunsLocked looks next
    int32_t m_usedCount = 0;
    int32_t m_capacity = 0;
    uintptr_t m_byteSize = 0;
    bool m_ownsMemory = false;
    bool m_lowestFirst = false; // shuffleHandOut: batches hand out their lowest index first
    mutable PoolLock m_lock;
};

} // namespace vantor::memory
