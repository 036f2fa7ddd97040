#pragma once

#include "vantor/core/vector3d.h"

namespace vantor::core {

// The plane of the points p with Normal · p + D = 0.
template <class T> class plane3d {
public:
    vector3d<T> Normal;
    T D{};

    constexpr plane3d() = default;
    constexpr plane3d(const vector3d<T>& normal, T d) : Normal(normal), D(d) {}
    constexpr plane3d(T nx, T ny, T nz, T d) : Normal(nx, ny, nz), D(d) {}

    constexpr bool operator==(const plane3d& other) const = default;

    // Signed distance of a point, in units of the normal's length.
    constexpr T getDistanceTo(const vector3d<T>& point) const { return Normal.dotProduct(point) + D; }
};

using plane3df = plane3d<float>;

} // namespace vantor::core
