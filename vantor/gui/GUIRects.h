#pragma once

#include "vantor/core/rect.h"

#include <algorithm>

namespace vantor::gui {

// The overlap of two rectangles; empty (not inverted) when they do not meet.
inline core::rect<int32_t> intersectRects(const core::rect<int32_t>& a, const core::rect<int32_t>& b) {
    core::rect<int32_t> out(
        std::max(a.UpperLeftCorner.X, b.UpperLeftCorner.X), std::max(a.UpperLeftCorner.Y, b.UpperLeftCorner.Y),
        std::min(a.LowerRightCorner.X, b.LowerRightCorner.X), std::min(a.LowerRightCorner.Y, b.LowerRightCorner.Y));
    out.LowerRightCorner.X = std::max(out.LowerRightCorner.X, out.UpperLeftCorner.X);
    out.LowerRightCorner.Y = std::max(out.LowerRightCorner.Y, out.UpperLeftCorner.Y);
    return out;
}

// Whether the point lies in the rectangle, its lower and right edges included.
inline bool containsInclusive(const core::rect<int32_t>& r, const core::vector2d<int32_t>& p) {
    return r.UpperLeftCorner.X <= p.X && p.X <= r.LowerRightCorner.X && r.UpperLeftCorner.Y <= p.Y &&
           p.Y <= r.LowerRightCorner.Y;
}

} // namespace vantor::gui
