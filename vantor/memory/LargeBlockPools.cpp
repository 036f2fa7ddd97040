#include "vantor/memory/LargeBlockPools.h"

namespace vantor::memory {

LargeBlockPools::LargeBlockPools() {
    // Every block starts in the free-index cache, so no refill scan is needed until blocks come back.
    m_smallBuffers.build(kSmallBufferSize, kSmallBufferCount, kSmallBufferCount);
    m_largeBuffers.build(kLargeBufferSize, kLargeBufferCount, kLargeBufferCount);
}

void* LargeBlockPools::allocate(std::size_t size) {
    if (size == kLargeBufferSize) {
        return m_largeBuffers.take(size);
    }
    if (size == kSmallBufferSize) {
        return m_smallBuffers.take(size);
    }
    return nullptr;
}

MemoryPool::Release LargeBlockPools::release(void* address) {
    if (m_smallBuffers.contains(address)) {
        return m_smallBuffers.release(address);
    }
    return m_largeBuffers.release(address);
}

} // namespace vantor::memory
