#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace lumet {

// A float truncated toward zero into an int32, clamped to its range first (not a number gives 0): the
// conversion of an out-of-range float is undefined, and times, rates and colours can come from any data.
inline int32_t ClampToInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483520.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// The same for a double.
inline int32_t ClampToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// A double narrowed to a float, held to the float's finite range (not a number stays not a number): products of
// large factors from data stay finite, and a later product with 0 stays 0.
inline float ClampToFloat(double value) {
    if (std::isnan(value)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(value > kLargest ? kLargest : value < -kLargest ? -kLargest : value);
}

} // namespace lumet
