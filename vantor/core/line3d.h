/*
 * Pairs two points as a plain value, compared member by member, where the order of the points
 * gives the segment its direction.
 */
#pragma once

#include "vantor/core/vector3d.h"

namespace vantor::core {

// A line segment in 3-D space from start to end.
template <class T> class line3d {
public:
    vector3d<T> start;
    vector3d<T> end;

    constexpr line3d() = default;
    constexpr line3d(T xa, T ya, T za, T xb, T yb, T zb) : start(xa, ya, za), end(xb, yb, zb) {}
    constexpr line3d(const vector3d<T>& startPoint, const vector3d<T>& endPoint) : start(startPoint), end(endPoint) {}

    constexpr bool operator==(const line3d& other) const = default;

    // Not normalised: (1, 0, 0) to (4, 0, 0) gives (3, 0, 0).
    constexpr vector3d<T> getVector() const { return end - start; }
};

using line3df = line3d<float>;
using line3di = line3d<int>;

} // namespace vantor::core
