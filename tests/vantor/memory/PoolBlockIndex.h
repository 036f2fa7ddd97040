#pragma once

#include "vantor/memory/MemoryPool.h"

#include <cstdint>

namespace vantor::testing {

// The index of a block of the pool: its distance from the pool's base in blocks.
inline int32_t blockIndexOf(const vantor::memory::MemoryPool& pool, const void* block) {
    return static_cast<int32_t>((static_cast<const uint8_t*>(block) - static_cast<const uint8_t*>(pool.getBase())) /
                                pool.getBlockSize());
}

} // namespace vantor::testing
