#pragma once

#include <cmath>

namespace vantor::core {

// Rotation quaternion (X, Y, Z, W), vector part first and scalar last; a unit quaternion stands
// for the right-handed rotation p -> q p q^-1.
class quaternion {
public:
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 1.0f;

    constexpr quaternion() = default;
    constexpr quaternion(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}

    constexpr bool operator==(const quaternion& other) const = default;

    constexpr quaternion operator+(const quaternion& other) const {
        return {X + other.X, Y + other.Y, Z + other.Z, W + other.W};
    }
    constexpr quaternion operator*(float scalar) const { return {X * scalar, Y * scalar, Z * scalar, W * scalar}; }

    // Hamilton product: (*this * other) rotates by other first, then by *this.
    constexpr quaternion operator*(const quaternion& other) const {
        return {W * other.X + X * other.W + Y * other.Z - Z * other.Y,
                W * other.Y - X * other.Z + Y * other.W + Z * other.X,
                W * other.Z + X * other.Y - Y * other.X + Z * other.W,
                W * other.W - X * other.X - Y * other.Y - Z * other.Z};
    }

    constexpr float dotProduct(const quaternion& other) const {
        return X * other.X + Y * other.Y + Z * other.Z + W * other.W;
    }
    constexpr float getLengthSQ() const { return dotProduct(*this); }

    constexpr quaternion getConjugate() const { return {-X, -Y, -Z, W}; }

    // Divides by the length; a zero quaternion stays as it is.
    quaternion& normalize() {
        const float lengthSQ = getLengthSQ();
        if (lengthSQ != 0.0f) {
            const float length = std::sqrt(lengthSQ);
            X /= length;
            Y /= length;
            Z /= length;
            W /= length;
        }
        return *this;
    }

    constexpr bool isIdentity() const { return X == 0.0f && Y == 0.0f && Z == 0.0f && W == 1.0f; }
};

} // namespace vantor::core
