#pragma once

#include <cstdint>

namespace tests {

// How many allocations went through the engine's allocation hook since the program started; a test takes
// the difference over the work it checks. A suite that uses it links vesk_test_support_allocation_counter
// and wraps the hook at link time (-Wl,--wrap=_Z11VantorAllocmN6vantor6memory13E_MEMORY_HINTE). Builds that
// send every allocation to the system heap bypass the hook (vantor::memory::usesMemoryPools() is false).
std::uint64_t CountedAllocations();

} // namespace tests
