#pragma once

#include "vantor/core/vector2d.h"

namespace vantor::core {

// A line segment in the plane from start to end.
template <class T> class line2d {
public:
    vector2d<T> start;
    vector2d<T> end;

    constexpr line2d() = default;
    constexpr line2d(T xa, T ya, T xb, T yb) : start(xa, ya), end(xb, yb) {}
    constexpr line2d(const vector2d<T>& startPoint, const vector2d<T>& endPoint) : start(startPoint), end(endPoint) {}

    constexpr bool operator==(const line2d& other) const = default;

    constexpr vector2d<T> getVector() const { return end - start; }
};

using line2df = line2d<float>;
using line2di = line2d<int>;

} // namespace vantor::core
