#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/core/detail/Float4.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

namespace vantor::core {

// 4x4 matrix of sixteen values stored column by column for column vectors: element c*4 + r is
// row r, column c, and a point transforms as p' = M p. For an affine transform elements 0-2, 4-6
// and 8-10 are the images of the x, y and z axes and 12-14 the translation.
template <class T> class CMatrix4 {
public:
    T M[16];

private:
    // out = a's columns 0 to 3 weighted by w[0], w[1], w[2] and w3; the four rows side by side (out never
    // overlaps a or w, which lets the compiler use vector instructions).
    static constexpr void combineColumns(T* __restrict out, const T* __restrict a, const T* __restrict w, T w3) {
        const T w0 = w[0];
        const T w1 = w[1];
        const T w2 = w[2];
        for (int row = 0; row < 4; ++row) {
            out[row] = a[row] * w0 + a[4 + row] * w1 + a[8 + row] * w2 + a[12 + row] * w3;
        }
    }

    // out = first * second, four rows side by side. out may be either operand: first is read whole before the
    // first write, and each column of second is read before the same column of out is written.
    static void storeProduct(float* out, const float* first, const float* second) {
        using detail::Float4;
        const Float4 a0 = detail::loadFloat4(first);
        const Float4 a1 = detail::loadFloat4(first + 4);
        const Float4 a2 = detail::loadFloat4(first + 8);
        const Float4 a3 = detail::loadFloat4(first + 12);
        for (int column = 0; column < 4; ++column) {
            const float* w = second + column * 4;
            detail::storeFloat4(out + column * 4, a0 * w[0] + a1 * w[1] + a2 * w[2] + a3 * w[3]);
        }
    }

    // The minors of two rows over the column pairs 01, 02, 03, 12, and over 13, 23 in lanes 0 and 1.
    static detail::Float4 minorsLow(detail::Float4 top, detail::Float4 bottom) {
        return __builtin_shufflevector(top, top, 0, 0, 0, 1) * __builtin_shufflevector(bottom, bottom, 1, 2, 3, 2) -
               __builtin_shufflevector(top, top, 1, 2, 3, 2) * __builtin_shufflevector(bottom, bottom, 0, 0, 0, 1);
    }
    static detail::Float4 minorsHigh(detail::Float4 top, detail::Float4 bottom) {
        return __builtin_shufflevector(top, top, 1, 2, 1, 2) * __builtin_shufflevector(bottom, bottom, 3, 3, 3, 3) -
               __builtin_shufflevector(top, top, 3, 3, 3, 3) * __builtin_shufflevector(bottom, bottom, 1, 2, 1, 2);
    }

    // One column of the adjugate before its signs, from row v and the minors (low, high) of the two rows
    // it shares no minor with: (v1 x23 - v2 x13 + v3 x12, v0 x23 - v2 x03 + v3 x02, v0 x13 - v1 x03 + v3 x01,
    // v0 x12 - v1 x02 + v2 x01), each evaluated left to right.
    static detail::Float4 adjugateColumn(detail::Float4 v, detail::Float4 low, detail::Float4 high) {
        return __builtin_shufflevector(v, v, 1, 0, 0, 0) * __builtin_shufflevector(low, high, 5, 5, 4, 3) -
               __builtin_shufflevector(v, v, 2, 2, 1, 1) * __builtin_shufflevector(low, high, 4, 2, 2, 1) +
               __builtin_shufflevector(v, v, 3, 3, 3, 2) * __builtin_shufflevector(low, high, 3, 1, 0, 0);
    }

    // column times the signed scale of its lanes (lanes 0 and 2 take scale[0], 1 and 3 take scale[1]), in
    // double precision, rounded to floats.
    static void storeScaled(T* out, detail::Float4 column, detail::Double2 scale) {
        detail::storeFloat4(
            out, detail::narrowPair(detail::widenLow(column) * scale,
                                    detail::widenLow(__builtin_shufflevector(column, column, 2, 3, 2, 3)) * scale));
    }

public:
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

    // The full product: (A * B) p = A (B p). Each result column combines A's columns, written out so that the
    // four rows are computed side by side.
    constexpr CMatrix4 operator*(const CMatrix4& other) const {
        CMatrix4 result;
        if constexpr (std::is_same_v<T, float>) {
            if (!std::is_constant_evaluated()) {
                storeProduct(result.M, M, other.M);
                return result;
            }
        }
        for (int column = 0; column < 4; ++column) {
            combineColumns(result.M + column * 4, M, other.M + column * 4, other.M[column * 4 + 3]);
        }
        return result;
    }

    // out = first * second: element r + 4c of out is the sum over k of first[r + 4k] * second[k + 4c], so the
    // second matrix applies first to a point. out may be either operand. Float matrices are written in place,
    // without a temporary.
    static constexpr void setProduct(CMatrix4& out, const CMatrix4& first, const CMatrix4& second) {
        if constexpr (std::is_same_v<T, float>) {
            if (!std::is_constant_evaluated()) {
                storeProduct(out.M, first.M, second.M);
                return;
            }
        }
        out = first * second;
    }

    // Writes the inverse into out and answers true; answers false and leaves out untouched when the
    // determinant's magnitude is at most 1e-8. The 2x2 minors and the adjugate are formed in single
    // precision; the determinant is accumulated and the adjugate scaled in double precision. out may be this
    // matrix: it is written last. Four lanes at a time: the matrix's rows, the minors of two rows and the
    // inverse's columns each fill one vector.
    bool getInverse(CMatrix4& out) const {
        static_assert(std::is_same_v<T, float>, "the inverse is written for float matrices");
        using detail::Double2;
        using detail::Float4;
        const Float4 c0 = detail::loadFloat4(M);
        const Float4 c1 = detail::loadFloat4(M + 4);
        const Float4 c2 = detail::loadFloat4(M + 8);
        const Float4 c3 = detail::loadFloat4(M + 12);
        // The rows, from the columns.
        const Float4 upperLeft = __builtin_shufflevector(c0, c1, 0, 4, 1, 5);
        const Float4 upperRight = __builtin_shufflevector(c2, c3, 0, 4, 1, 5);
        const Float4 lowerLeft = __builtin_shufflevector(c0, c1, 2, 6, 3, 7);
        const Float4 lowerRight = __builtin_shufflevector(c2, c3, 2, 6, 3, 7);
        const Float4 row0 = __builtin_shufflevector(upperLeft, upperRight, 0, 1, 4, 5);
        const Float4 row1 = __builtin_shufflevector(upperLeft, upperRight, 2, 3, 6, 7);
        const Float4 row2 = __builtin_shufflevector(lowerLeft, lowerRight, 0, 1, 4, 5);
        const Float4 row3 = __builtin_shufflevector(lowerLeft, lowerRight, 2, 3, 6, 7);
        // Minors of rows 0-1 (a) and rows 2-3 (b) over the column pairs 01, 02, 03, 12 (low) and 13, 23 (the
        // first two lanes of high): x(i,j) = top(i) * bottom(j) - top(j) * bottom(i).
        const Float4 aLow = minorsLow(row0, row1);
        const Float4 aHigh = minorsHigh(row0, row1);
        const Float4 bLow = minorsLow(row2, row3);
        const Float4 bHigh = minorsHigh(row2, row3);
        // det = a01 b23 - a02 b13 + a03 b12 + a12 b03 - a13 b02 + a23 b01; each product of two floats is
        // exact in double precision.
        const Double2 products =
            detail::widenLow(aLow) * detail::widenLow(__builtin_shufflevector(bHigh, bHigh, 1, 0, 1, 0)) *
                Double2{1.0, -1.0} +
            detail::widenLow(__builtin_shufflevector(aLow, aLow, 2, 3, 2, 3)) *
                detail::widenLow(__builtin_shufflevector(bLow, bLow, 3, 2, 3, 2)) +
            detail::widenLow(aHigh) * detail::widenLow(__builtin_shufflevector(bLow, bLow, 1, 0, 1, 0)) *
                Double2{-1.0, 1.0};
        const double determinant = products[0] + products[1];
        if (std::fabs(determinant) <= 1e-8) {
            return false;
        }
        // Column c of the adjugate comes from the row of M that its minors leave out; its lanes take the
        // signs + - + - (columns 0 and 2) or - + - + (columns 1 and 3), applied with the scale.
        const double scale = 1.0 / determinant;
        const Double2 even{scale, -scale};
        const Double2 odd{-scale, scale};
        storeScaled(out.M, adjugateColumn(row1, bLow, bHigh), even);
        storeScaled(out.M + 4, adjugateColumn(row0, bLow, bHigh), odd);
        storeScaled(out.M + 8, adjugateColumn(row3, aLow, aHigh), even);
        storeScaled(out.M + 12, adjugateColumn(row2, aLow, aHigh), odd);
        return true;
    }

    // Kinds of constructFrom.
    enum E_CONSTRUCT : int {
        EM4CONST_COPY = 1,
        EM4CONST_IDENTITY = 2,
        EM4CONST_TRANSPOSED = 3,
        EM4CONST_INVERSE = 4,
        EM4CONST_INVERSE_TRANSPOSED = 5,
    };

    // Fills this matrix from other by kind: a copy, the identity, the transpose, the inverse or the transposed
    // inverse (the normal matrix); the two inverse kinds give sixteen zeros for a singular matrix. Any other kind
    // writes nothing. other may be this matrix.
    CMatrix4& constructFrom(const CMatrix4& other, int kind) {
        switch (kind) {
        case EM4CONST_COPY:
            *this = other;
            break;
        case EM4CONST_IDENTITY:
            makeIdentity();
            break;
        case EM4CONST_TRANSPOSED:
            *this = other.getTransposed();
            break;
        case EM4CONST_INVERSE:
        case EM4CONST_INVERSE_TRANSPOSED:
            if (!other.getInverse(*this)) {
                std::fill(std::begin(M), std::end(M), T(0));
            } else if (kind == EM4CONST_INVERSE_TRANSPOSED) {
                *this = getTransposed();
            }
            break;
        default:
            break;
        }
        return *this;
    }

    constexpr CMatrix4 getTransposed() const {
        CMatrix4 result;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                result.M[c * 4 + r] = M[r * 4 + c];
            }
        }
        return result;
    }

    // The product of two affine transforms: the 3x3 parts and the translations are combined and
    // the last row is forced to (0, 0, 0, 1).
    static CMatrix4 affineProduct(const CMatrix4& a, const CMatrix4& b) {
        static_assert(std::is_same_v<T, float>, "the affine product is written for float matrices");
        using detail::Float4;
        const Float4 x = detail::loadFloat4(a.M);
        const Float4 y = detail::loadFloat4(a.M + 4);
        const Float4 z = detail::loadFloat4(a.M + 8);
        const Float4 translation = detail::loadFloat4(a.M + 12);
        const auto axes = [&](const float* w) { return x * w[0] + y * w[1] + z * w[2]; };
        // b's last row is taken as (0, 0, 0, 1): a's translation enters the translation alone. Lane 3 is then
        // cleared (and set to 1 in the translation) bit by bit.
        const detail::Int4 upperRows{-1, -1, -1, 0};
        const detail::Int4 one = detail::Int4(Float4{0.0f, 0.0f, 0.0f, 1.0f});
        CMatrix4 result;
        detail::storeFloat4(result.M, Float4(detail::Int4(axes(b.M)) & upperRows));
        detail::storeFloat4(result.M + 4, Float4(detail::Int4(axes(b.M + 4)) & upperRows));
        detail::storeFloat4(result.M + 8, Float4(detail::Int4(axes(b.M + 8)) & upperRows));
        detail::storeFloat4(result.M + 12, Float4((detail::Int4(axes(b.M + 12) + translation) & upperRows) | one));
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

    // Transforms the minimum and the maximum corner and re-orders each axis so that minimum <= maximum; exact
    // only without rotation.
    constexpr void transformBox(aabbox3d<T>& box) const {
        const vector3d<T> a = transformVect(box.MinEdge);
        const vector3d<T> b = transformVect(box.MaxEdge);
        box.MinEdge.set(std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z));
        box.MaxEdge.set(std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z));
    }

    // The exact box of the transformed box: per output axis the sum over the input axes of the smaller and the
    // larger product of matrix element and bound, plus the translation.
    constexpr aabbox3d<T> getTransformedBoxEx(const aabbox3d<T>& box) const {
        const T minimum[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
        const T maximum[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
        T low[3] = {M[12], M[13], M[14]};
        T high[3] = {M[12], M[13], M[14]};
        for (int row = 0; row < 3; ++row) {
            for (int axis = 0; axis < 3; ++axis) {
                const T a = M[axis * 4 + row] * minimum[axis];
                const T b = M[axis * 4 + row] * maximum[axis];
                low[row] += std::min(a, b);
                high[row] += std::max(a, b);
            }
        }
        return {vector3d<T>(low[0], low[1], low[2]), vector3d<T>(high[0], high[1], high[2])};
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
