#pragma once

#include <cstdio>
#include <cstdlib>

// A broken property names itself and stops the run, so that the fuzzer keeps the input.
inline void RequireProperty(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}
