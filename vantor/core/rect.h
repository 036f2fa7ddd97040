#pragma once

#include "vantor/core/vector2d.h"

namespace vantor::core {

// An axis-aligned rectangle by its upper-left and lower-right corners (x1, y1, x2, y2); the lower-right
// corner is exclusive.
template <class T> class rect {
public:
    vector2d<T> UpperLeftCorner;
    vector2d<T> LowerRightCorner;

    constexpr rect() = default;
    constexpr rect(T x1, T y1, T x2, T y2) : UpperLeftCorner(x1, y1), LowerRightCorner(x2, y2) {}

    constexpr bool operator==(const rect& other) const = default;

    constexpr T getWidth() const { return LowerRightCorner.X - UpperLeftCorner.X; }
    constexpr T getHeight() const { return LowerRightCorner.Y - UpperLeftCorner.Y; }
};

} // namespace vantor::core
