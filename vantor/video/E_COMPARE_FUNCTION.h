#pragma once

#include <cstdint>

namespace vantor::video {

// Comparisons of depth, stencil and shadow tests.
enum E_COMPARE_FUNCTION : uint8_t {
    ECF_NEVER = 0,
    ECF_LESS = 1,
    ECF_EQUAL = 2,
    ECF_LESS_OR_EQUAL = 3,
    ECF_GREATER = 4,
    ECF_NOT_EQUAL = 5,
    ECF_GREATER_OR_EQUAL = 6,
    ECF_ALWAYS = 7,
    ECF_SEPARATE = 8,
    ECF_COUNT = 9,
};

// The comparisons' dump names in order, ended by a null entry.
inline const char* const* getCompareFunctionNames() {
    static const char* const names[ECF_COUNT + 1] = {
        "Never",  "Less",     "Equal", "Less or Equal", "Greater", "Not Equal", "Greater or Equal",
        "Always", "Separate", nullptr};
    return names;
}

} // namespace vantor::video
