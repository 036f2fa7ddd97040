#pragma once

#include <cstdint>

namespace bkf {

// One button's state word: bit 15 down now, bit 14 down at the last roll-over, bits 0-13 the
// presses since the last roll-over.
struct SimpleButton {
    static constexpr uint16_t kDown = 0x8000;
    static constexpr uint16_t kWasDown = 0x4000;
    static constexpr uint16_t kPressCountMask = 0x3FFF;

    uint16_t state = 0;

    bool IsDown() const { return (state & kDown) != 0; }
    bool WasDown() const { return (state & kWasDown) != 0; }
    int GetPressCount() const { return state & kPressCountMask; }

    bool WasPressed() const { return IsDown() && !WasDown(); }
    bool WasReleased() const { return !IsDown() && WasDown(); }
    bool IsHeld() const { return IsDown() && WasDown(); }
};

} // namespace bkf
