#include "vantor/memory/SmallBlockPools.h"

#include "vantor/memory/MemoryPoisoning.h"

#include <sys/mman.h>

namespace vantor::memory {

SmallBlockPools::SmallBlockPools(const Capacities& capacities) {
    std::size_t largest = 1;
    for (int i = 0; i < kPoolCount; ++i) {
        const std::size_t bytes = capacities[i] > 0 ? static_cast<std::size_t>(capacities[i]) * kBlockSizes[i] : 0;
        largest = bytes > largest ? bytes : largest;
    }
    int shift = 12; // at least a page per slot
    while ((std::size_t{1} << shift) < largest) {
        ++shift;
    }
    const std::size_t regionSize = static_cast<std::size_t>(kPoolCount) << shift;
    // Anonymous memory is committed page by page on first touch, so the unused tail of each slot and
    // the blocks never handed out cost nothing.
    void* region =
        mmap(nullptr, regionSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED) {
        return;
    }
    m_map.regionBase = reinterpret_cast<uintptr_t>(region);
    m_map.regionSize = regionSize;
    m_map.slotShift = shift;
    m_map.slotMask = (uintptr_t{1} << shift) - 1;
    m_built = true;
    for (int i = 0; i < kPoolCount; ++i) {
        void* slot = static_cast<uint8_t*>(region) + (static_cast<std::size_t>(i) << shift);
        if (!m_pools[i].build(kBlockSizes[i], capacities[i], MemoryPool::kCacheCapacity, slot)) {
            m_built = false;
        }
        m_map.poolBytes[i] = m_pools[i].getByteSize();
        // The pool poisons its blocks until they are handed out; the leak check reads the blocks handed out,
        // not the slot's unused tail.
        addLeakCheckRoots(slot, m_map.poolBytes[i]);
    }
}

SmallBlockPools::~SmallBlockPools() {
    if (m_map.regionSize != 0) {
        for (int i = 0; i < kPoolCount; ++i) {
            removeLeakCheckRoots(reinterpret_cast<void*>(m_map.regionBase + (uintptr_t{1} << m_map.slotShift) * i),
                                 m_map.poolBytes[i]);
        }
        // Whatever is mapped here next starts addressable.
        unpoisonMemory(reinterpret_cast<void*>(m_map.regionBase), m_map.regionSize);
        munmap(reinterpret_cast<void*>(m_map.regionBase), m_map.regionSize);
    }
}

MemoryPool::Release SmallBlockPools::release(void* address) {
    const int pool = poolIndexOf(address);
    return pool >= 0 ? m_pools[pool].release(address) : MemoryPool::Release::NotInPool;
}

} // namespace vantor::memory
