// The replayer's allocation limit, libFuzzer's own: a libFuzzer run with -malloc_limit_mb=N ends at the
// first single allocation of N MiB or more (its check is size >> 20 >= N), and so does a replay, so that
// an input which makes a reader ask for such a block fails its seed test too. N is the build's
// VESK_FUZZ_MALLOC_LIMIT_MB, which the libFuzzer programs pass as their -malloc_limit_mb. The program's
// calls to the heap are linked to the functions below (--wrap), which check the size and hand the request
// on. In sanitizer builds, whose allocator serves operator new without coming through here, the check
// runs in the sanitizer's allocation hook as libFuzzer's does, and the sanitizer's own option refuses
// anything larger before it is reserved.
#include "vantor/memory/SanitizerDefaults.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_FUZZ_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VESK_FUZZ_ADDRESS_SANITIZER 1
#endif

#if defined(VESK_FUZZ_ADDRESS_SANITIZER)
#include <sanitizer/allocator_interface.h>
#endif

namespace {

constexpr std::size_t kFuzzAllocationLimitMb = VESK_FUZZ_MALLOC_LIMIT_MB;

bool IsPastFuzzAllocationLimit(std::size_t size) {
    return (size >> 20) >= kFuzzAllocationLimitMb;
}

void CheckFuzzAllocation(std::size_t size) {
    if (!IsPastFuzzAllocationLimit(size)) {
        return;
    }
    // Nothing here may allocate.
    char message[160];
    const int length = std::snprintf(message, sizeof message,
                                     "allocation limit: %zu bytes asked for at once (the limit is %zu MiB, "
                                     "as -malloc_limit_mb)\n",
                                     size, kFuzzAllocationLimitMb);
    if (length > 0) {
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, static_cast<std::size_t>(length));
    }
    std::abort();
}

#if defined(VESK_FUZZ_ADDRESS_SANITIZER)
void CheckFuzzAllocationHook(const volatile void*, std::size_t size) {
    CheckFuzzAllocation(size);
}

void IgnoreFuzzFree(const volatile void*) {}

// Installed before main, as libFuzzer installs its hook before the first input.
[[maybe_unused]] const int g_fuzzAllocationHook =
    __sanitizer_install_malloc_and_free_hooks(&CheckFuzzAllocationHook, &IgnoreFuzzFree);
#endif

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
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
        CheckFuzzAllocation(static_cast<std::size_t>(-1));
    }
    CheckFuzzAllocation(count * size);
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

#if defined(VESK_FUZZ_ADDRESS_SANITIZER)
// Read while the sanitizer starts: unchecked. The option refuses a block past the limit before it is
// reserved; one of exactly the limit is left to the hook above.
__attribute__((no_sanitize("address", "undefined"))) const char* VeskProgramAddressSanitizerOptions() {
    return "max_allocation_size_mb=" VESK_FUZZ_MALLOC_LIMIT_MB_TEXT ":allocator_may_return_null=0";
}
#endif

} // extern "C"
