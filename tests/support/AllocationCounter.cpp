/*
 * Counts heap requests by standing in front of the allocation functions. The linker's symbol
 * wrapping sends a call of X to __wrap_X, while __real_X reaches the function itself. Each
 * counting wrapper holds a CountedEntry while it forwards the call, and a nesting depth per thread
 * makes a request that passes through several entries count once. The totals are kept for the
 * whole program and for each thread, and a thread may have an observer called at each request it
 * counts.
 */
#include "tests/support/AllocationCounter.h"

#include "vantor/memory/VantorAlloc.h"

#include <atomic>
#include <cstddef>

namespace {

std::atomic<std::uint64_t> g_allocations{0};
// The initial-exec model finds the variable at a fixed offset from the thread pointer, without the
// run-time lookup that may allocate a thread's storage on first use. constinit rules out
// initialisation at run time. Both matter because these variables are touched in the middle of an
// allocation.
[[gnu::tls_model("initial-exec")]] constinit thread_local std::uint64_t t_allocations = 0;
// Above 0 while the calling thread is inside a counted entry: what that entry asks of the system heap is
// part of the request already counted.
[[gnu::tls_model("initial-exec")]] constinit thread_local int t_insideEntry = 0;
[[gnu::tls_model("initial-exec")]] constinit thread_local tests::AllocationObserver t_observer = nullptr;

// Counts the request and marks the thread as inside an entry for as long as it lives.
class CountedEntry {
public:
    CountedEntry() {
        // The depth goes up before the observer runs, so what the observer allocates meets a depth
        // above 0: it is not counted and does not call the observer again.
        if (t_insideEntry++ == 0) {
            ++t_allocations;
            g_allocations.fetch_add(1, std::memory_order_relaxed);
            if (t_observer != nullptr) {
                t_observer();
            }
        }
    }
    ~CountedEntry() { --t_insideEntry; }
    CountedEntry(const CountedEntry&) = delete;
    CountedEntry& operator=(const CountedEntry&) = delete;
};

} // namespace

// The engine's entry points, by their linker names.
extern "C" {

// The part after __real_ and __wrap_ must equal the mangled name to the letter, here
// _Z11VantorAllocmN6vantor6memory13E_MEMORY_HINTE, where m stands for unsigned long. A change to
// the function's parameters changes that name, and these declarations have to follow.
void* __real__Z11VantorAllocmN6vantor6memory13E_MEMORY_HINTE(std::size_t, vantor::memory::E_MEMORY_HINT);
void* __wrap__Z11VantorAllocmN6vantor6memory13E_MEMORY_HINTE(std::size_t size, vantor::memory::E_MEMORY_HINT hint) {
    // The entry lives until the forwarded call has returned, so a malloc made within that call is
    // seen as nested.
    const CountedEntry entry;
    return __real__Z11VantorAllocmN6vantor6memory13E_MEMORY_HINTE(size, hint);
}

void* __real__Z11CustomAllocmN6vantor6memory13E_MEMORY_HINTE(std::size_t, vantor::memory::E_MEMORY_HINT);
void* __wrap__Z11CustomAllocmN6vantor6memory13E_MEMORY_HINTE(std::size_t size, vantor::memory::E_MEMORY_HINT hint) {
    const CountedEntry entry;
    return __real__Z11CustomAllocmN6vantor6memory13E_MEMORY_HINTE(size, hint);
}

void* __real__ZN6vantor6memory14tryVantorAllocEm(std::size_t);
void* __wrap__ZN6vantor6memory14tryVantorAllocEm(std::size_t size) {
    const CountedEntry entry;
    return __real__ZN6vantor6memory14tryVantorAllocEm(size);
}

void* __real__ZN6vantor6memory14tryCustomAllocEm(std::size_t);
void* __wrap__ZN6vantor6memory14tryCustomAllocEm(std::size_t size) {
    const CountedEntry entry;
    return __real__ZN6vantor6memory14tryCustomAllocEm(size);
}

void* __real__ZN6vantor6memory15allocateAlignedEmmb(std::size_t, std::size_t, bool);
void* __wrap__ZN6vantor6memory15allocateAlignedEmmb(std::size_t size, std::size_t alignment, bool endOnFailure) {
    const CountedEntry entry;
    return __real__ZN6vantor6memory15allocateAlignedEmmb(size, alignment, endOnFailure);
}

// The system heap, as the program's own objects call it.
void* __real_malloc(std::size_t size);
// The request is counted before its outcome is known, so one that ends in null counts as well.
void* __wrap_malloc(std::size_t size) {
    const CountedEntry entry;
    return __real_malloc(size);
}

void* __real_calloc(std::size_t count, std::size_t size);
void* __wrap_calloc(std::size_t count, std::size_t size) {
    const CountedEntry entry;
    return __real_calloc(count, size);
}

void* __real_realloc(void* pointer, std::size_t size);
void* __wrap_realloc(void* pointer, std::size_t size) {
    if (size == 0) {
        return __real_realloc(pointer, size); // a release
    }
    // Any other size counts as one request, whether the block is new, moved or resized in place.
    const CountedEntry entry;
    return __real_realloc(pointer, size);
}

int __real_posix_memalign(void** pointer, std::size_t alignment, std::size_t size);
int __wrap_posix_memalign(void** pointer, std::size_t alignment, std::size_t size) {
    const CountedEntry entry;
    return __real_posix_memalign(pointer, alignment, size);
}

void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
    const CountedEntry entry;
    return __real_aligned_alloc(alignment, size);
}

} // extern "C"

namespace tests {

// Relaxed order gives a correct total but no order against other memory; for an exact figure, the
// other threads' work must have been waited for by other means.
std::uint64_t CountedAllocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

std::uint64_t CountedAllocationsOnThisThread() {
    return t_allocations;
}

bool SeesOperatorNew() {
    return vantor::memory::usesMemoryPools();
}

void ObserveAllocationsOnThisThread(AllocationObserver observer) {
    t_observer = observer;
}

} // namespace tests
