#pragma once

#include "vantor/memory/MemoryPool.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantor::memory {

// For each request size up to the largest block, the first pool whose blocks hold it.
template <std::size_t TableSize, std::size_t PoolCount>
constexpr std::array<uint8_t, TableSize> makeSmallPoolForSize(const std::array<uint32_t, PoolCount>& blockSizes) {
    std::array<uint8_t, TableSize> table{};
    uint8_t pool = 0;
    for (uint32_t size = 0; size < table.size(); ++size) {
        while (blockSizes[pool] < size) {
            ++pool;
        }
        table[size] = pool;
    }
    return table;
}

// The seven pools that serve every request of up to 80 bytes: a request takes a block of the smallest
// pool whose blocks hold it (0 bytes take a 4-byte block). The program has one set, built on its first
// allocation (see VantorAlloc.h); tests build private sets, with smaller capacities where that helps.
class SmallBlockPools {
public:
    static constexpr int kPoolCount = 7;
    static constexpr uint32_t kLargestBlock = 80;
    static constexpr std::array<uint32_t, kPoolCount> kBlockSizes = {4, 8, 16, 32, 48, 64, 80};
    static_assert(kBlockSizes.back() == kLargestBlock);
    using Capacities = std::array<int32_t, kPoolCount>;
    static constexpr Capacities kStandardCapacities = {124928, 8192, 34816, 65536, 45056, 6144, 8192};

    // Builds every pool in table order; isBuilt() tells whether the heap gave all the memory.
    explicit SmallBlockPools(const Capacities& capacities = kStandardCapacities);
    SmallBlockPools(const SmallBlockPools&) = delete;
    SmallBlockPools& operator=(const SmallBlockPools&) = delete;

    bool isBuilt() const { return m_built; }

    // A block of the pool that serves the size; null above 80 bytes or when that pool is full.
    void* allocate(std::size_t size) { return size <= kLargestBlock ? m_pools[kPoolForSize[size]].take() : nullptr; }

    // Releases the block that holds the address; the pools are tested in table order.
    MemoryPool::Release release(void* address);

    bool contains(const void* address) const;
    // The pool serving requests of the size, or -1 above 80 bytes.
    static int poolIndexForSize(std::size_t size) { return size <= kLargestBlock ? kPoolForSize[size] : -1; }
    const MemoryPool& getPool(int index) const { return m_pools[index]; }

private:
    static constexpr std::array<uint8_t, kLargestBlock + 1> kPoolForSize =
        makeSmallPoolForSize<kLargestBlock + 1>(kBlockSizes);

    MemoryPool m_pools[kPoolCount];
    // Bounds of all the pools' memory: most releases of heap blocks are rejected with one test.
    uintptr_t m_lowest = 0;
    uintptr_t m_highest = 0;
    bool m_built = false;
};

} // namespace vantor::memory
