#pragma once

#include <bit>
#include <cstdint>

namespace vantor::core {

// The largest n with 2^n <= value; 0 for 0 and 1. A full mip chain of a w x h image has
// floorLog2(max(w, h)) levels below the top one.
constexpr uint32_t floorLog2(uint32_t value) {
    return value > 1 ? static_cast<uint32_t>(std::bit_width(value)) - 1 : 0;
}

} // namespace vantor::core
