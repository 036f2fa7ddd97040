#pragma once

#include <cstdint>

namespace tests {

// Counts every allocation a test or benchmark program makes through its own code: each request is counted
// once, at the first of these entries it passes through:
// - the engine's allocation entry points: VantorAlloc (operator new), its nothrow form (the nothrow
//   operators, and with them the process buffers' fallback to the heap), the aligned form (over-aligned
//   operators, process-buffer arenas), CustomAlloc and tryCustomAlloc;
// - malloc, calloc, realloc, posix_memalign and aligned_alloc called from the program's own objects (the
//   allocator's own calls to the system heap inside an entry above are part of that request).
// Libraries outside the program (the C++ runtime's own calls to malloc, GL) are not seen, except where
// they call operator new, which the program defines.
//
// A program that counts links vesk_test_support_allocation_counter, which wraps all of these at link
// time. Builds on the system allocator (VESK_SYSTEM_ALLOCATOR) keep the standard operator new, which
// reaches the heap without passing through the program's objects: SeesOperatorNew tells them apart.

// Allocations since the program started, on every thread.
std::uint64_t CountedAllocations();
// Allocations since the calling thread started, on that thread only.
std::uint64_t CountedAllocationsOnThisThread();
// False in builds whose operator new does not pass through the counted entries.
bool SeesOperatorNew();

// Called on the calling thread at each allocation it counts from now on (null: none), to find where steady
// work allocates. What the observer allocates itself is not counted.
using AllocationObserver = void (*)();
void ObserveAllocationsOnThisThread(AllocationObserver observer);

} // namespace tests
