#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"

#include <cmath>

// The rotation of a matrix as a unit quaternion (X, Y, Z, W); the matrix of the result by
// CMatrix4::setRotationFromQuaternion is the input. Reads elements 0-2, 4-6 and 8-10 only and
// expects a pure rotation (only a uniform scale is hidden by the final normalisation). The trace
// branch answers the quaternion the matrix was built from when its W exceeds 0.5; the other
// branches may answer its negation. A zero result stays zero.
inline vantor::core::quaternion& QuaternionFromMatrix(vantor::core::quaternion& out,
                                                      const vantor::core::matrix4& matrix) {
    const float* m = matrix.M;
    const float trace = m[0] + m[5] + m[10];
    float x;
    float y;
    float z;
    float w;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        const float h = 0.5f / s;
        w = s * 0.5f;
        x = (m[9] - m[6]) * h;
        y = (m[2] - m[8]) * h;
        z = (m[4] - m[1]) * h;
    } else if (m[0] > m[5] && m[0] > m[10]) {
        const float s = std::sqrt(1.0f + m[0] - m[5] - m[10]);
        const float h = 0.5f / s;
        x = s * 0.5f;
        y = (m[1] + m[4]) * h;
        z = (m[2] + m[8]) * h;
        w = (m[9] - m[6]) * h;
    } else if (m[5] > m[10]) {
        const float s = std::sqrt(1.0f + m[5] - m[0] - m[10]);
        const float h = 0.5f / s;
        y = s * 0.5f;
        x = (m[1] + m[4]) * h;
        z = (m[6] + m[9]) * h;
        w = (m[2] - m[8]) * h;
    } else {
        const float s = std::sqrt(1.0f + m[10] - m[0] - m[5]);
        const float h = 0.5f / s;
        z = s * 0.5f;
        x = (m[2] + m[8]) * h;
        y = (m[6] + m[9]) * h;
        w = (m[4] - m[1]) * h;
    }
    // The branches above build the inverse rotation; its conjugate is the matrix's own.
    out = vantor::core::quaternion(-x, -y, -z, w);
    out.normalize();
    return out;
}
