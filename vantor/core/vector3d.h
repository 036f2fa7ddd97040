/*
 * A three-component value type: the plain operators return new vectors, while the compound ones,
 * normalize and set change the vector in place and return it for chaining. Lengths and distances
 * all go through the squared length.
 */
#pragma once

#include <cmath>

namespace vantor::core {

// A point or direction in 3-D space.
template <class T> class vector3d {
public:
    T X{};
    T Y{};
    T Z{};

    constexpr vector3d() = default;
    constexpr vector3d(T x, T y, T z) : X(x), Y(y), Z(z) {}
    // Explicit, so that a lone scalar does not silently turn into a vector with three equal
    // components.
    constexpr explicit vector3d(T all) : X(all), Y(all), Z(all) {}

    constexpr vector3d operator-() const { return {-X, -Y, -Z}; }
    constexpr vector3d operator+(const vector3d& other) const { return {X + other.X, Y + other.Y, Z + other.Z}; }
    constexpr vector3d operator-(const vector3d& other) const { return {X - other.X, Y - other.Y, Z - other.Z}; }
    constexpr vector3d operator*(T scalar) const { return {X * scalar, Y * scalar, Z * scalar}; }
    constexpr vector3d operator/(T scalar) const { return {X / scalar, Y / scalar, Z / scalar}; }

    constexpr vector3d& operator+=(const vector3d& other) {
        X += other.X;
        Y += other.Y;
        Z += other.Z;
        return *this;
    }
    constexpr vector3d& operator-=(const vector3d& other) {
        X -= other.X;
        Y -= other.Y;
        Z -= other.Z;
        return *this;
    }
    // The scalar is a copy, so v *= v.X scales all three components by the old X.
    constexpr vector3d& operator*=(T scalar) {
        X *= scalar;
        Y *= scalar;
        Z *= scalar;
        return *this;
    }

    // Exact component-wise comparison.
    constexpr bool operator==(const vector3d& other) const = default;

    constexpr T dotProduct(const vector3d& other) const { return X * other.X + Y * other.Y + Z * other.Z; }
    // Order matters: (1, 0, 0) × (0, 1, 0) is (0, 0, 1), and swapping the operands negates it.
    // Parallel vectors give zero.
    constexpr vector3d crossProduct(const vector3d& other) const {
        return {Y * other.Z - Z * other.Y, Z * other.X - X * other.Z, X * other.Y - Y * other.X};
    }

    constexpr T getLengthSQ() const { return X * X + Y * Y + Z * Z; }
    T getLength() const { return std::sqrt(getLengthSQ()); }
    // Saves the square root, which is enough for comparing distances if the limit is squared too.
    constexpr T getDistanceFromSQ(const vector3d& other) const { return (*this - other).getLengthSQ(); }
    T getDistanceFrom(const vector3d& other) const { return (*this - other).getLength(); }

    // Scales the vector to length 1; a zero vector stays as it is.
    vector3d& normalize() {
        const T length = getLength();
        if (length != T(0)) {
            *this *= T(1) / length;
        }
        return *this;
    }

    constexpr vector3d& set(T x, T y, T z) {
        X = x;
        Y = y;
        Z = z;
        return *this;
    }
};

// T is deduced from both arguments and must agree: 2.0f * v compiles for a vector3df, 2 * v does
// not, though v * 2 does.
template <class T> constexpr vector3d<T> operator*(T scalar, const vector3d<T>& v) {
    return v * scalar;
}

using vector3df = vector3d<float>;
using vector3di = vector3d<int>;

} // namespace vantor::core
