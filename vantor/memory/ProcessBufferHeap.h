#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor::core {

// One thread's scratch arena: blocks are taken at the top and given back in last-in, first-out order.
// Space is counted in granules of 16 bytes, so every block is aligned for any type. A block of s bytes
// takes 2 + ceil(s / 16) granules: a header granule (the granule count, negated once released, and the
// requested size), the caller's data, and a trailer granule holding the count again. The granule below
// the arena holds zero, so merging free blocks stops at the bottom. A block released out of order stays
// inside the arena, merged with free neighbours, until everything above it is released.
// Owned and used by one thread only: nothing here is locked. In AddressSanitizer builds only the data of
// blocks in use is addressable (MemoryPoisoning.h): the heap reads its headers and trailers itself.
class ProcessBufferHeap {
public:
    static constexpr std::size_t kGranule = 16;

    // Results of setSize.
    enum ESetSizeResult : int { ESR_DONE = 0, ESR_BLOCKS_IN_USE = 1, ESR_NO_MEMORY = 2 };

    // No arena yet; one of the configured size is made by the first allocation. Fallback on.
    explicit ProcessBufferHeap(uint32_t configuredSize = 0, bool fallback = true);
    // Frees the arena; blocks still in use are listed through the engine logger first.
    ~ProcessBufferHeap();
    ProcessBufferHeap(const ProcessBufferHeap&) = delete;
    ProcessBufferHeap& operator=(const ProcessBufferHeap&) = delete;

    // A block at the top of the arena; when it does not fit (or there is no arena), operator new[]
    // while the fallback is on, null otherwise.
    void* allocate(std::size_t size);
    // A block of the arena is released; any other non-null pointer goes to operator delete[]. An arena
    // address that is not the start of a block in use (a block released twice) is refused with a log line.
    void release(void* pointer);

    // 0 when the arena already has that size or was replaced by an empty one of it (size 0 leaves no
    // arena); 1, changing nothing, while blocks are in use; 2 when memory was refused (no arena then).
    int setSize(uint32_t size);

    void setFallback(bool fallback) { m_fallback = fallback; }
    bool getFallback() const { return m_fallback; }

    bool hasArena() const { return m_begin != nullptr; }
    // Arena size in bytes (a multiple of the granule); 0 without an arena.
    std::size_t getArenaSize() const;
    uint32_t getConfiguredSize() const { return m_configuredSize; }
    bool hasBlocksInUse() const { return m_top != m_begin; }
    // Bytes between the arena's start and its top: what blocks in use (and free ones below them) take.
    std::size_t getUsedBytes() const;
    bool owns(const void* pointer) const;
    // Whether releasing the pointer now keeps the last-in, first-out order: true for the block taken last of
    // those still in use, for null and for blocks outside the arena (the general heap has no order).
    bool isLastBlock(const void* pointer) const;

    // Writes each block in use ("0x%08lx: %8d", its address and size) at error level through the engine
    // logger and answers how many there are.
    int listBlocksInUse() const;

    // The engine's stop: frees a non-empty arena, listing blocks still in use with the stop's messages.
    void freeArenaAtEngineStop();

private:
    // One granule: the count in its first eight bytes, the requested size in the next eight.
    struct Granule {
        int64_t count;
        uint64_t bytes;
    };
    static_assert(sizeof(Granule) == kGranule);

    // Whether the pointer is the data of a block in use: header and trailer agree, below the top.
    bool isBlockInUse(const void* pointer) const;
    bool makeArena(uint32_t size);
    void freeArena();
    void releaseInArena(Granule* header);

    Granule* m_begin = nullptr; // first granule of the arena proper; null without an arena
    Granule* m_end = nullptr;
    Granule* m_top = nullptr;
    uint32_t m_configuredSize;
    bool m_fallback;
};

} // namespace vantor::core
