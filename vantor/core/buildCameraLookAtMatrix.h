#pragma once

#include "vantor/core/CMatrix4.h"

namespace vantor::core {

// The right-handed view matrix of a camera at position looking at target: the camera's -Z axis points at the
// target and +Y as near the up vector as it can. Zero-length axes are used unnormalised.
inline matrix4& buildCameraLookAtMatrix(matrix4& out, const vector3df& position, const vector3df& target,
                                        const vector3df& upVector) {
    vector3df zAxis = position - target;
    zAxis.normalize();
    vector3df xAxis = upVector.crossProduct(zAxis);
    xAxis.normalize();
    const vector3df yAxis = zAxis.crossProduct(xAxis);
    float* m = out.M;
    m[0] = xAxis.X;
    m[1] = yAxis.X;
    m[2] = zAxis.X;
    m[3] = 0.0f;
    m[4] = xAxis.Y;
    m[5] = yAxis.Y;
    m[6] = zAxis.Y;
    m[7] = 0.0f;
    m[8] = xAxis.Z;
    m[9] = yAxis.Z;
    m[10] = zAxis.Z;
    m[11] = 0.0f;
    m[12] = -xAxis.dotProduct(position);
    m[13] = -yAxis.dotProduct(position);
    m[14] = -zAxis.dotProduct(position);
    m[15] = 1.0f;
    return out;
}

} // namespace vantor::core
