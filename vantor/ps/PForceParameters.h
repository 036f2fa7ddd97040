#pragma once

#include "vantor/core/CMatrix4.h"

#include <cstdint>

namespace vantor::ps {

// The parameter blocks of the forces, owned by the force nodes. The first member places the force: its
// translation is the force's position, its Z axis the force's direction (normalised where used).

struct SGravityParameters {
    const core::matrix4* matrix = nullptr;
    float strength = 0.0f;
    float decay = 0.0f;
    int32_t type = 0; // 0 along Z, otherwise toward the position
};

struct SWindParameters {
    const core::matrix4* matrix = nullptr;
    float strength = 0.0f;
    float decay = 0.0f;
    float turbulence = 0.0f;
    float frequency = 0.0f;
    float scale = 0.0f; // stored with the node, not used by the force
    int32_t type = 0;   // 0 along Z, 1 toward the position
};

struct SVortexParameters {
    const core::matrix4* matrix = nullptr;
    float axialDrop = 0.0f;
    float adRange = 0.0f;
    float adFalloff = 0.0f;
    float adDamping = 0.0f;
    float orbitalSpeed = 0.0f;
    float osRange = 0.0f;
    float osFalloff = 0.0f;
    float osDamping = 0.0f;
    int32_t orbitalMotionType = 0;
    float omAngularVelocity = 0.0f;
    float omRange = 0.0f;
    float omFalloff = 0.0f;
    float omDamping = 0.0f;
    bool clockwise = false;
    bool limitedRange = false;
};

struct SDeflectorParameters {
    const core::matrix4* matrix = nullptr;
    float bounce = 0.0f;
    float variation = 0.0f;
    float chaos = 0.0f;
    float friction = 0.0f;
    float inheritVelocity = 0.0f;
    float width = 0.0f;  // along X, in units of the X axis's length
    float length = 0.0f; // along Y, in units of the Y axis's length
};

// The force's direction: the matrix's Z axis normalised, left as is when its length is 0.
inline core::vector3df forceAxis(const core::matrix4& matrix) {
    core::vector3df z(matrix[8], matrix[9], matrix[10]);
    return z.normalize();
}

} // namespace vantor::ps
