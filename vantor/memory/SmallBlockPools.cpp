#include "vantor/memory/SmallBlockPools.h"

#include "vantor/memory/MemoryPoisoning.h"

#include <sys/mman.h>

namespace vantor::memory {

SmallBlockPools::SmallBlockPools(const Capacities& capacities) {
    // Anonymous memory is committed page by page on first touch, so the unused tail of each slot and
    // the blocks never handed out cost nothing.
    void* region =
        mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED) {
        return;
    }
    m_map.regionBase = reinterpret_cast<uintptr_t>(region);
    m_built = true;
    for (int i = 0; i < kPoolCount; ++i) {
        void* slot = static_cast<uint8_t*>(region) + kSlotBytes * static_cast<uintptr_t>(i);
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
    if (m_map.regionBase != 0) {
        for (int i = 0; i < kPoolCount; ++i) {
            void* slot = reinterpret_cast<void*>(m_map.regionBase + kSlotBytes * static_cast<uintptr_t>(i));
            removeLeakCheckRoots(slot, m_map.poolBytes[i]);
            // Whatever is mapped here next starts addressable; only the pools' own bytes were poisoned.
            unpoisonMemory(slot, m_map.poolBytes[i]);
        }
        munmap(reinterpret_cast<void*>(m_map.regionBase), kRegionBytes);
    }
}

void SmallBlockPools::shuffleHandOut(int32_t offsetRuns) {
    for (int i = 0; i < kPoolCount; ++i) {
        m_pools[i].shuffleHandOut(offsetRuns * (i + 1));
    }
}

MemoryPool::Release SmallBlockPools::release(void* address) {
    const int pool = poolIndexOf(address);
    return pool >= 0 ? m_pools[pool].release(address) : MemoryPool::Release::NotInPool;
}

} // namespace vantor::memory
