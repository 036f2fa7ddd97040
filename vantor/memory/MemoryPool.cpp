#include "vantor/memory/MemoryPool.h"

#include "bkf/SpinLock.h"

#include <cstdlib>
#include <cstring>

namespace vantor::memory {

namespace {
constexpr int32_t kBitsPerWord = 32;

inline uint32_t bitOf(int32_t index) {
    return 1u << (static_cast<uint32_t>(index) % kBitsPerWord);
}
} // namespace

MemoryPool::~MemoryPool() {
    std::free(m_base);
    std::free(m_bitmap);
}

bool MemoryPool::build(uint32_t blockSize, int32_t capacity, int32_t initialCacheCount) {
    if (isBuilt() || blockSize == 0 || capacity <= 0) {
        return false;
    }
    // One spare word, all ones like the rest: the scan never reads bits past the capacity.
    const size_t bitmapBytes = static_cast<size_t>(capacity) / 8 + 4;
    const size_t byteSize = static_cast<size_t>(capacity) * blockSize;
    auto* base = static_cast<uint8_t*>(std::malloc(byteSize));
    auto* bitmap = static_cast<uint32_t*>(std::malloc(bitmapBytes));
    if (base == nullptr || bitmap == nullptr) {
        std::free(base);
        std::free(bitmap);
        return false;
    }
    std::memset(bitmap, 0xFF, bitmapBytes);
    m_bitmap = bitmap;
    m_blockSize = blockSize;
    m_capacity = capacity;
    m_byteSize = byteSize;
    m_scanCursor = 0;
    m_usedCount = 0;
    m_cacheCount = initialCacheCount < kCacheCapacity ? initialCacheCount : kCacheCapacity;
    if (m_cacheCount > capacity) {
        m_cacheCount = capacity;
    }
    for (int32_t i = 0; i < m_cacheCount; ++i) {
        m_freeIndexCache[i] = i;
    }
    m_base = base;
    return true;
}

void* MemoryPool::take() {
    if (!isBuilt()) {
        return nullptr;
    }
    bkf::ScopedLock<PoolLock> hold(m_lock);
    if (m_usedCount >= m_capacity) {
        return nullptr;
    }
    if (m_cacheCount <= 0) {
        refillCache();
        if (m_cacheCount < 1) {
            return nullptr;
        }
    }
    const int32_t index = m_freeIndexCache[--m_cacheCount];
    ++m_usedCount;
    m_bitmap[index / kBitsPerWord] &= ~bitOf(index);
    return m_base + static_cast<size_t>(index) * m_blockSize;
}

MemoryPool::Release MemoryPool::release(void* address) {
    if (!contains(address)) {
        return Release::NotInPool;
    }
    const auto offset = static_cast<uint32_t>(static_cast<uint8_t*>(address) - m_base);
    const auto index = static_cast<int32_t>(offset / m_blockSize);
    uint32_t& word = m_bitmap[index / kBitsPerWord];
    const uint32_t bit = bitOf(index);

    bkf::ScopedLock<PoolLock> hold(m_lock);
    // A block released twice must not enter the cache twice, or it would be handed out to two owners.
    if ((word & bit) != 0) {
        return Release::AlreadyFree;
    }
    word |= bit;
    if (m_cacheCount < kCacheCapacity) {
        m_freeIndexCache[m_cacheCount++] = index;
    }
    --m_usedCount;
    return Release::Freed;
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
