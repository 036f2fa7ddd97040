#pragma once

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <algorithm>
#include <cmath>

namespace vantor::core {

// 4x4 matrix of sixteen values stored column by column for column vectors: element c*4 + r is
// row r, column c, and a point transforms as p' = M p. For an affine transform elements 0-2, 4-6
// and 8-10 are the images of the x, y and z axes and 12-14 the translation.
template <class T> class CMatrix4 {
public:
    T M[16];

    // The identity.
    constexpr CMatrix4() : M{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

    constexpr T& operator[](int index) { return M[index]; }
    constexpr const T& operator[](int index) const { return M[index]; }

    constexpr bool operator==(const CMatrix4& other) const = default;

    constexpr CMatrix4& makeIdentity() {
        *this = CMatrix4();
        return *this;
    }
    constexpr bool isIdentity() const { return *this == CMatrix4(); }

    constexpr vector3d<T> getTranslation() const { return {M[12], M[13], M[14]}; }
    constexpr CMatrix4& setTranslation(const vector3d<T>& translation) {
        M[12] = translation.X;
        M[13] = translation.Y;
        M[14] = translation.Z;
        return *this;
    }

    // The full product: (A * B) p = A (B p).
    constexpr CMatrix4 operator*(const CMatrix4& other) const {
        CMatrix4 result;
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                T sum = 0;
                for (int k = 0; k < 4; ++k) {
                    sum += M[k * 4 + row] * other.M[column * 4 + k];
                }
                result.M[column * 4 + row] = sum;
            }
        }
        return result;
    }

    // The product of two affine transforms: the 3x3 parts and the translations are combined and
    // the last row is forced to (0, 0, 0, 1).
    static constexpr CMatrix4 affineProduct(const CMatrix4& a, const CMatrix4& b) {
        CMatrix4 result;
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) {
                result.M[column * 4 + row] = a.M[row] * b.M[column * 4] + a.M[4 + row] * b.M[column * 4 + 1] +
                                             a.M[8 + row] * b.M[column * 4 + 2];
            }
            result.M[column * 4 + 3] = 0;
        }
        for (int row = 0; row < 3; ++row) {
            result.M[12 + row] = a.M[row] * b.M[12] + a.M[4 + row] * b.M[13] + a.M[8 + row] * b.M[14] + a.M[12 + row];
        }
        result.M[15] = 1;
        return result;
    }

    // p' = M p for a point (the translation applies).
    constexpr vector3d<T> transformVect(const vector3d<T>& p) const {
        return {p.X * M[0] + p.Y * M[4] + p.Z * M[8] + M[12], p.X * M[1] + p.Y * M[5] + p.Z * M[9] + M[13],
                p.X * M[2] + p.Y * M[6] + p.Z * M[10] + M[14]};
    }

    // The 3x3 part applied to a direction (no translation).
    constexpr vector3d<T> rotateVect(const vector3d<T>& v) const {
        return {v.X * M[0] + v.Y * M[4] + v.Z * M[8], v.X * M[1] + v.Y * M[5] + v.Z * M[9],
                v.X * M[2] + v.Y * M[6] + v.Z * M[10]};
    }

    // Writes the rotation of a unit quaternion into elements 0-2, 4-6 and 8-10, clears 3, 7 and 11
    // and sets 15 to 1; the translation is left as it is.
    constexpr CMatrix4& setRotationFromQuaternion(const quaternion& q) {
        M[0] = T(1 - 2 * (q.Y * q.Y + q.Z * q.Z));
        M[1] = T(2 * (q.X * q.Y + q.Z * q.W));
        M[2] = T(2 * (q.X * q.Z - q.Y * q.W));
        M[4] = T(2 * (q.X * q.Y - q.Z * q.W));
        M[5] = T(1 - 2 * (q.X * q.X + q.Z * q.Z));
        M[6] = T(2 * (q.Y * q.Z + q.X * q.W));
        M[8] = T(2 * (q.X * q.Z + q.Y * q.W));
        M[9] = T(2 * (q.Y * q.Z - q.X * q.W));
        M[10] = T(1 - 2 * (q.X * q.X + q.Y * q.Y));
        M[3] = M[7] = M[11] = 0;
        M[15] = 1;
        return *this;
    }

    // Euler angles in degrees (X, Y, Z) of a rotation matrix, each in [0, 360); no scale is divided
    // out. When the Y rotation is a right angle (|cos Y| at most 1e-6) X is 0 and Z comes from the
    // second column.
    vector3d<T> getRotationDegrees() const {
        constexpr double radiansToDegrees = 57.29577951308232;
        const float s = std::clamp(static_cast<float>(M[2]), -1.0f, 1.0f);
        const double y = -std::asin(s);
        const double c = std::cos(y);
        double x;
        double z;
        if (std::fabs(c) > static_cast<double>(0.000001f)) {
            const double inverseC = 1.0 / c;
            x = std::atan2(M[6] * inverseC, M[10] * inverseC);
            z = std::atan2(M[1] * inverseC, M[0] * inverseC);
        } else {
            x = 0.0;
            z = std::atan2(-static_cast<double>(M[4]), static_cast<double>(M[5]));
        }
        double degrees[3] = {x * radiansToDegrees, y * radiansToDegrees, z * radiansToDegrees};
        for (double& angle : degrees) {
            if (angle < 0.0) {
                angle += 360.0;
            }
        }
        return {T(degrees[0]), T(degrees[1]), T(degrees[2])};
    }
};

using matrix4 = CMatrix4<float>;

} // namespace vantor::core
