/*
 * A two-component value type with component-wise arithmetic, whose length and normalisation build
 * on the squared length.
 */
#pragma once

#include <cmath>

namespace vantor::core {

// A point or direction in the plane.
template <class T> class vector2d {
public:
    T X{};
    T Y{};

    constexpr vector2d() = default;
    constexpr vector2d(T x, T y) : X(x), Y(y) {}

    constexpr vector2d operator-() const { return {-X, -Y}; }
    constexpr vector2d operator+(const vector2d& other) const { return {X + other.X, Y + other.Y}; }
    constexpr vector2d operator-(const vector2d& other) const { return {X - other.X, Y - other.Y}; }
    constexpr vector2d operator*(T scalar) const { return {X * scalar, Y * scalar}; }
    // With an integer T each quotient is cut towards zero, and a zero scalar is undefined
    // behaviour.
    constexpr vector2d operator/(T scalar) const { return {X / scalar, Y / scalar}; }

    constexpr bool operator==(const vector2d& other) const = default;

    constexpr T dotProduct(const vector2d& other) const { return X * other.X + Y * other.Y; }
    constexpr T getLengthSQ() const { return X * X + Y * Y; }
    // With an integer T the root is cut back to a whole number: (1, 1) gives 1.
    T getLength() const { return std::sqrt(getLengthSQ()); }

    // Scales the vector to length 1; a zero vector stays as it is.
    vector2d& normalize() {
        const T length = getLength();
        // Testing first avoids 0 / 0, which would turn both components into NaN; (3, 4) has length
        // 5 and becomes (0.6, 0.8).
        if (length != T(0)) {
            X /= length;
            Y /= length;
        }
        return *this;
    }
};

using vector2df = vector2d<float>;
using vector2di = vector2d<int>;

} // namespace vantor::core
