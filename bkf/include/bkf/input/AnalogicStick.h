#pragma once

#include <cstdint>

namespace bkf {

// A stick's two values, kept as received.
struct AnalogicStick {
    int32_t x = 0;
    int32_t y = 0;
};

} // namespace bkf
