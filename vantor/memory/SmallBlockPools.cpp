#include "vantor/memory/SmallBlockPools.h"

#include <algorithm>

namespace vantor::memory {

SmallBlockPools::SmallBlockPools(const Capacities& capacities) {
    m_built = true;
    m_lowest = UINTPTR_MAX;
    for (int i = 0; i < kPoolCount; ++i) {
        MemoryPool& pool = m_pools[i];
        if (!pool.build(kBlockSizes[i], capacities[i], MemoryPool::kCacheCapacity)) {
            m_built = false;
            continue;
        }
        const auto base = reinterpret_cast<uintptr_t>(pool.getBase());
        m_lowest = std::min(m_lowest, base);
        m_highest = std::max(m_highest, base + static_cast<uintptr_t>(capacities[i]) * kBlockSizes[i]);
    }
}

bool SmallBlockPools::contains(const void* address) const {
    const auto value = reinterpret_cast<uintptr_t>(address);
    if (value < m_lowest || value >= m_highest) {
        return false;
    }
    for (const MemoryPool& pool : m_pools) {
        if (pool.contains(address)) {
            return true;
        }
    }
    return false;
}

MemoryPool::Release SmallBlockPools::release(void* address) {
    const auto value = reinterpret_cast<uintptr_t>(address);
    if (value < m_lowest || value >= m_highest) {
        return MemoryPool::Release::NotInPool;
    }
    for (MemoryPool& pool : m_pools) {
        if (pool.contains(address)) {
            return pool.release(address);
        }
    }
    return MemoryPool::Release::NotInPool;
}

} // namespace vantor::memory
