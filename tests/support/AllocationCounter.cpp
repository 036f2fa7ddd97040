#include "tests/support/AllocationCounter.h"

#include "vantor/memory/VantorAlloc.h"

#include <cstddef>

namespace {
std::uint64_t g_allocations = 0;
}

extern "C" void* __real__Z11VantorAllocmN6vantor6memory13E_MEMORY_HINTE(std::size_t, vantor::memory::E_MEMORY_HINT);
extern "C" void* __wrap__Z11VantorAllocmN6vantor6memory13E_MEMORY_HINTE(std::size_t size,
                                                                        vantor::memory::E_MEMORY_HINT hint) {
    ++g_allocations;
    return __real__Z11VantorAllocmN6vantor6memory13E_MEMORY_HINTE(size, hint);
}

namespace tests {

std::uint64_t CountedAllocations() {
    return g_allocations;
}

} // namespace tests
