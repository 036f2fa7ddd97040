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

    // The rotation of Euler angles in radians (about x, then y, then z), from half-angle sines and cosines in
    // double precision, normalised unless its squared length is 0.
    static quaternion fromEulerRadians(double x, double y, double z) {
        const double sx = std::sin(x * 0.5);
        const double cx = std::cos(x * 0.5);
        const double sy = std::sin(y * 0.5);
        const double cy = std::cos(y * 0.5);
        const double sz = std::sin(z * 0.5);
        const double cz = std::cos(z * 0.5);
        quaternion q(static_cast<float>(sx * cy * cz - cx * sy * sz), static_cast<float>(cx * sy * cz + sx * cy * sz),
                     static_cast<float>(cx * cy * sz - sx * sy * cz), static_cast<float>(cx * cy * cz + sx * sy * sz));
        return q.normalize();
    }

    // Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the short arc (q1 is negated when the two
    // point apart), written into this quaternion. Within 0.05 of parallel the blend is linear and normalised;
    // the spherical result is not renormalised. q1 and q2 may be this quaternion: both are read before it is
    // written. With theta = acos(d), sin((1 - t) theta) = sin(theta) cos(t theta) - d sin(t theta) and
    // sin(theta) = sqrt(1 - d^2), so one angle's sine and cosine give both weights. Always expanded in place:
    // where GCC kept a call, it passed q1 in two registers and put it back together through memory, which
    // took longer than the interpolation.
    [[gnu::always_inline]] quaternion& slerp(const quaternion& q1, const quaternion& q2, float t) {
        quaternion from = q1;
        float d = from.dotProduct(q2);
        if (d < 0.0f) {
            from = from * -1.0f;
            d = -d;
        }
        if (1.0f - d >= 0.05f) {
            const float theta = std::acos(d);
            const float inverseSin = 1.0f / std::sqrt(1.0f - d * d);
            const float s1 = std::sin(t * theta) * inverseSin;
            const float s0 = std::cos(t * theta) - d * s1;
            *this = from * s0 + q2 * s1;
            return *this;
        }
        *this = from + (q2 + from * -1.0f) * t;
        return normalize();
    }

    constexpr bool isIdentity() const { return X == 0.0f && Y == 0.0f && Z == 0.0f && W == 1.0f; }
};

} // namespace vantor::core
