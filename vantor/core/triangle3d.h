#pragma once

#include "vantor/core/vector3d.h"

namespace vantor::core {

// A triangle given by its three corners.
template <class T> class triangle3d {
public:
    vector3d<T> pointA;
    vector3d<T> pointB;
    vector3d<T> pointC;

    constexpr triangle3d() = default;
    constexpr triangle3d(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c)
        : pointA(a), pointB(b), pointC(c) {}

    constexpr bool operator==(const triangle3d& other) const = default;

    // (B - A) × (C - A): perpendicular to the triangle, twice its area long.
    constexpr vector3d<T> getNormal() const { return (pointB - pointA).crossProduct(pointC - pointA); }
};

using triangle3df = triangle3d<float>;

} // namespace vantor::core
