// The replayer's allocation limit: as a libFuzzer run with -malloc_limit_mb, a seed that makes a reader
// ask for more than 64 MB at once ends the replay with a message, so that such inputs fail their test.
// The program's calls to the heap are linked to the functions below (--wrap), which check the size and
// hand the request on; sanitizer builds, whose allocator does not come through here, get the same limit
// as one of its options.
#include "vantor/memory/SanitizerDefaults.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr std::size_t kFuzzAllocationLimit = std::size_t{64} << 20;

void CheckFuzzAllocation(std::size_t size) {
    if (size <= kFuzzAllocationLimit) {
        return;
    }
    // Nothing here may allocate.
    char message[128];
    const int length =
        std::snprintf(message, sizeof message, "allocation limit: %zu bytes asked for at once (the limit is %zu)\n",
                      size, kFuzzAllocationLimit);
    if (length > 0) {
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, static_cast<std::size_t>(length));
    }
    std::abort();
}

} // namespace

extern "C" {

void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* pointer, std::size_t size);
int __real_posix_memalign(void** pointer, std::size_t alignment, std::size_t size);

void* __wrap_malloc(std::size_t size) {
    CheckFuzzAllocation(size);
    return __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > kFuzzAllocationLimit / size) {
        CheckFuzzAllocation(kFuzzAllocationLimit + 1);
    }
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* pointer, std::size_t size) {
    CheckFuzzAllocation(size);
    return __real_realloc(pointer, size);
}

int __wrap_posix_memalign(void** pointer, std::size_t alignment, std::size_t size) {
    CheckFuzzAllocation(size);
    return __real_posix_memalign(pointer, alignment, size);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_FUZZ_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VESK_FUZZ_ADDRESS_SANITIZER)
// The sanitizer's allocator serves operator new itself: the same limit as its option, and a refused
// request ends the replay with the sanitizer's report. Read while the sanitizer starts: unchecked.
__attribute__((no_sanitize("address", "undefined"))) const char* VeskProgramAddressSanitizerOptions() {
    return "max_allocation_size_mb=64:allocator_may_return_null=0";
}
#endif

} // extern "C"
