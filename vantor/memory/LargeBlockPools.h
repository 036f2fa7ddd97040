#pragma once

#include "vantor/memory/MemoryPool.h"

#include <cstddef>
#include <cstdint>

namespace vantor::memory {

// The audio engine's two pools for its stream buffers: 64 blocks of exactly 16,000 bytes and 4 blocks of
// exactly 32,000 bytes. Other sizes never use them. Built on the audio engine's first allocation (PoolAlloc.h).
class LargeBlockPools {
public:
    static constexpr uint32_t kSmallBufferSize = 16000;
    static constexpr int32_t kSmallBufferCount = 64;
    static constexpr uint32_t kLargeBufferSize = 32000;
    static constexpr int32_t kLargeBufferCount = 4;

    LargeBlockPools();
    LargeBlockPools(const LargeBlockPools&) = delete;
    LargeBlockPools& operator=(const LargeBlockPools&) = delete;

    bool isBuilt() const { return m_smallBuffers.isBuilt() && m_largeBuffers.isBuilt(); }

    // A block for a request of exactly 16,000 or 32,000 bytes; null for other sizes or when the pool is full.
    void* allocate(std::size_t size);
    MemoryPool::Release release(void* address);
    bool contains(const void* address) const {
        return m_smallBuffers.contains(address) || m_largeBuffers.contains(address);
    }

    // A test setting right after the build: both pools hand their blocks out in another order
    // (MemoryPool::shuffleHandOut; VESK_POOL_SHUFFLE).
    void shuffleHandOut(int32_t offsetRuns) {
        m_smallBuffers.shuffleHandOut(offsetRuns);
        m_largeBuffers.shuffleHandOut(offsetRuns * 2);
    }

    const MemoryPool& getSmallBufferPool() const { return m_smallBuffers; }
    const MemoryPool& getLargeBufferPool() const { return m_largeBuffers; }

private:
    MemoryPool m_smallBuffers;
    MemoryPool m_largeBuffers;
};

} // namespace vantor::memory
