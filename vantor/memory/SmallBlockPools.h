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
//
// All seven pools live in one reserved address range, each at the start of a slot as large as the largest
// pool can be (16 MB), so finding the pool of an address is a subtraction and a shift by a constant. The
// range is reserved, not committed: only the pages that blocks are handed out from take memory.
class SmallBlockPools {
public:
    static constexpr int kPoolCount = 7;
    static constexpr uint32_t kLargestBlock = 80;
    static constexpr std::array<uint32_t, kPoolCount> kBlockSizes = {4, 8, 16, 32, 48, 64, 80};
    static_assert(kBlockSizes.back() == kLargestBlock);
    using Capacities = std::array<int32_t, kPoolCount>;
    static constexpr Capacities kStandardCapacities = {124928, 8192, 34816, 65536, 45056, 6144, 8192};

    // Builds every pool in table order; isBuilt() tells whether the system gave all the memory.
    explicit SmallBlockPools(const Capacities& capacities = kStandardCapacities);
    ~SmallBlockPools();
    SmallBlockPools(const SmallBlockPools&) = delete;
    SmallBlockPools& operator=(const SmallBlockPools&) = delete;

    bool isBuilt() const { return m_built; }
    // The test setting of MemoryPool::shuffleHandOut for every pool, pool i by offsetRuns * (i + 1) runs,
    // so that the pools' first blocks move by different amounts. Only before any block is handed out.
    void shuffleHandOut(int32_t offsetRuns);

    // A block of the pool that serves the size; null above 80 bytes or when that pool is full.
    void* allocate(std::size_t size) {
        return size <= kLargestBlock ? m_pools[kPoolForSize[size]].take(size) : nullptr;
    }

    // Releases the block that holds the address.
    MemoryPool::Release release(void* address);

    static constexpr int kSlotShift = 24;
    static constexpr uintptr_t kSlotBytes = uintptr_t{1} << kSlotShift;
    static constexpr uintptr_t kRegionBytes = kSlotBytes * kPoolCount;
    static_assert(kSlotBytes == MemoryPool::kMaxPoolBytes, "every pool fits its slot");

    // Which pool's blocks hold an address. Fixed once the pools are built: a thread's cache keeps a copy.
    struct AddressMap {
        // Where an address lies: its pool (-1 outside every pool) and its offset from that pool's first block.
        struct Place {
            intptr_t pool; // pointer-sized: it indexes arrays on the release path without a conversion
            uintptr_t offset;
        };

        uintptr_t regionBase = 0;
        std::array<uintptr_t, kPoolCount> poolBytes{}; // all 0 when nothing was reserved: no address is inside

        Place locate(const void* address) const {
            const uintptr_t offset = reinterpret_cast<uintptr_t>(address) - regionBase;
            if (offset >= kRegionBytes) {
                return {-1, 0};
            }
            const auto pool = static_cast<intptr_t>(offset >> kSlotShift);
            const uintptr_t offsetInPool = offset & (kSlotBytes - 1);
            return offsetInPool < poolBytes[pool] ? Place{pool, offsetInPool} : Place{-1, 0};
        }
        // The pool whose blocks hold the address, or -1.
        int poolOf(const void* address) const { return static_cast<int>(locate(address).pool); }
    };

    bool contains(const void* address) const { return poolIndexOf(address) >= 0; }
    // The pool whose blocks hold the address, or -1.
    int poolIndexOf(const void* address) const { return m_map.poolOf(address); }
    const AddressMap& getAddressMap() const { return m_map; }
    // The pool serving requests of the size, or -1 above 80 bytes.
    static int poolIndexForSize(std::size_t size) { return size <= kLargestBlock ? kPoolForSize[size] : -1; }
    const MemoryPool& getPool(int index) const { return m_pools[index]; }
    MemoryPool& getPool(int index) { return m_pools[index]; }

private:
    static constexpr std::array<uint8_t, kLargestBlock + 1> kPoolForSize =
        makeSmallPoolForSize<kLargestBlock + 1>(kBlockSizes);

    MemoryPool m_pools[kPoolCount];
    AddressMap m_map;
    bool m_built = false;
};

} // namespace vantor::memory
