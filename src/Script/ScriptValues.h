#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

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

// The decimal number at the start of a text, read as C's atoi reads it (blanks, a sign, digits) but
// saturated at the ends of the 32-bit range; 0 when the text holds none.
inline int32_t ScriptTextToInt32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), kLimit);
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}
