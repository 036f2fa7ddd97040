#pragma once

#include <cstdint>

namespace bkf {

// A pointer position: bit 0 of the flags inside now, bit 1 inside at the last roll-over.
struct Cursor {
    static constexpr uint8_t kInside = 0x01;
    static constexpr uint8_t kWasInside = 0x02;

    struct Position {
        int16_t x = 0;
        int16_t y = 0;
    };

    uint8_t flags = 0;
    Position previous;
    Position current;

    bool IsInside() const { return (flags & kInside) != 0; }
    bool WasInside() const { return (flags & kWasInside) != 0; }
    bool Entered() const { return IsInside() && !WasInside(); }
    bool Left() const { return !IsInside() && WasInside(); }
};

} // namespace bkf
