#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// A script number as a 32-bit integer: truncated toward zero, saturated at the ends of the range, and 0
// for NaN. Lua's own conversion leaves such values undefined.
inline int32_t ScriptNumberToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

// A script number as a handle number: a whole number from 0 to 2^53, else 0 (no handle).
inline uint64_t ScriptNumberToHandle(double value) {
    constexpr double kLargestExact = 9007199254740992.0; // 2^53
    if (!(value >= 0.0 && value <= kLargestExact) || std::floor(value) != value) {
        return 0;
    }
    return static_cast<uint64_t>(value);
}
