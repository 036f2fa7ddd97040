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

    // The line common to this plane and other, as a point on it and its direction (this normal x other
    // normal); false when the planes are parallel.
    constexpr bool intersectWithPlane(const plane3d& other, vector3d<T>& outLinePoint, vector3d<T>& outLineVect) const {
        const T fn00 = Normal.getLengthSQ();
        const T fn01 = Normal.dotProduct(other.Normal);
        const T fn11 = other.Normal.getLengthSQ();
        const T determinant = fn00 * fn11 - fn01 * fn01;
        if (determinant == T(0)) {
            return false;
        }
        const T inverse = T(1) / determinant;
        const T fc0 = (fn11 * -D + fn01 * other.D) * inverse;
        const T fc1 = (fn00 * -other.D + fn01 * D) * inverse;
        outLineVect = Normal.crossProduct(other.Normal);
        outLinePoint = Normal * fc0 + other.Normal * fc1;
        return true;
    }

    // The point where the line through linePoint along lineVect meets the plane; false when the line is
    // parallel to it (normal . direction is 0).
    constexpr bool getIntersectionWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVect,
                                           vector3d<T>& outIntersection) const {
        const T t2 = Normal.dotProduct(lineVect);
        if (t2 == T(0)) {
            return false;
        }
        const T t = -(Normal.dotProduct(linePoint) + D) / t2;
        outIntersection = linePoint + lineVect * t;
        return true;
    }

    // The point common to this plane and two others; false when two of them have no common line or that line
    // runs parallel to the third.
    constexpr bool getIntersectionWithPlanes(const plane3d& second, const plane3d& third, vector3d<T>& outPoint) const {
        vector3d<T> linePoint;
        vector3d<T> lineVect;
        return intersectWithPlane(second, linePoint, lineVect) &&
               third.getIntersectionWithLine(linePoint, lineVect, outPoint);
    }
};

using plane3df = plane3d<float>;

} // namespace vantor::core
