// The sanitizers' defaults for every program of a sanitized build (VESK_SANITIZE), linked beside the
// allocation operators: the tests, the game and the tools run with them however they are started (ctest,
// scripts/test, by hand, under a debugger). Options set in ASAN_OPTIONS, LSAN_OPTIONS or UBSAN_OPTIONS
// are applied after these and win.

#include "vantor/memory/SanitizerDefaults.h"

#include <cstddef>

#ifndef VESK_SYMBOLIZER
#define VESK_SYMBOLIZER ""
#endif

extern "C" {

// Reports end the program (the build compiles without recovery) with symbolised stacks, and leaks are
// looked for at exit. A refused request answers null, as glibc's malloc does: the engine then ends the
// program with its own message, which is what its tests check. A program's own options follow. Called
// while the sanitizer starts, before its shadow memory exists: nothing here is checked by it, and the
// list is put together in static storage without the C library.
__attribute__((no_sanitize("address", "undefined"))) const char* __asan_default_options() {
    static char options[1024];
    const char* const parts[] = {"detect_leaks=1:allocator_may_return_null=1"
                                 ":symbolize=1:external_symbolizer_path=" VESK_SYMBOLIZER,
                                 VeskProgramAddressSanitizerOptions != nullptr ? ":" : "",
                                 VeskProgramAddressSanitizerOptions != nullptr ? VeskProgramAddressSanitizerOptions()
                                                                               : ""};
    std::size_t length = 0;
    for (const char* part : parts) {
        for (; *part != '\0' && length + 1 < sizeof options; ++part) {
            options[length++] = *part;
        }
    }
    options[length] = '\0';
    return options;
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1:symbolize=1:external_symbolizer_path=" VESK_SYMBOLIZER;
}

// Leaks inside system libraries that are not instrumented: only frames of these libraries match, never
// our own. Mesa's software rasteriser keeps per-context and per-thread state (shader caches, its
// worker threads' data) that it frees through its own pools, or never, after the last context is gone.
const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n";
}

} // extern "C"
