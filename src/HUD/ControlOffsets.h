#pragma once

#include "HUD/CButton.h"

#include <cstdint>

// Moves the control's touch rectangle by (dx, dy): containers shift what they hold without moving its position.
inline void MoveTouchRect(CButton& control, int32_t dx, int32_t dy) {
    CButton::Rect rect = control.GetTouchRect();
    rect.x0 = static_cast<int16_t>(rect.x0 + dx);
    rect.x1 = static_cast<int16_t>(rect.x1 + dx);
    rect.y0 = static_cast<int16_t>(rect.y0 + dy);
    rect.y1 = static_cast<int16_t>(rect.y1 + dy);
    control.SetTouchRect(rect);
}

// The control's scroll displacement (its draw offset y) becomes y; its touch rectangle follows the change.
inline void SetScrollDisplacement(CButton& control, int32_t y) {
    MoveTouchRect(control, 0, y - control.GetDrawOffsetY());
    control.SetDrawOffsets(control.GetDrawOffsetX(), y);
}
