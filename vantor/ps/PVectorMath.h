#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/vector3d.h"
#include "vantor/ps/PRandom.h"

#include <cmath>
#include <cstdint>

namespace vantor::ps {

// Vector helpers of the particle models, and the random directions of the P models. The draws come in a fixed
// order, so that a system replays the same particles for the same steps.

// Turns v by the upper 3×3 of m, v taken as a row vector.
inline core::vector3df rotateRowVector(const core::matrix4& m, const core::vector3df& v) {
    return {v.X * m[0] + v.Y * m[4] + v.Z * m[8], v.X * m[1] + v.Y * m[5] + v.Z * m[9],
            v.X * m[2] + v.Y * m[6] + v.Z * m[10]};
}

// v made unit length; a zero vector stays zero.
inline core::vector3df normalisedOrZero(core::vector3df v) {
    const float length = v.getLength();
    return length != 0.0f ? v * (1.0f / length) : v;
}

// Three draws, each less 0.5, made unit length.
inline core::vector3df randomUnitVector(int32_t* random) {
    const float x = drawRandom(random) - 0.5f;
    const float y = drawRandom(random) - 0.5f;
    const float z = drawRandom(random) - 0.5f;
    return normalisedOrZero({x, y, z});
}

// v turned by three random angles, each uniform in ±90° × variation: about Z, then X, then Y. No draw and no
// turn unless the spread is positive.
inline core::vector3df spreadVector(const core::vector3df& v, float variation, int32_t* random) {
    const float spread = variation * 180.0f;
    if (!(spread > 0.0f)) {
        return v;
    }
    double sines[3];
    double cosines[3];
    for (int i = 0; i < 3; ++i) {
        const float degrees = spread * drawRandom(random) - 0.5f * spread;
        const double radians = static_cast<double>(degrees) * (3.14159265358979323846 / 180.0);
        sines[i] = std::sin(radians);
        cosines[i] = std::cos(radians);
    }
    const auto s = [&sines](int i) { return static_cast<float>(sines[i]); };
    const auto c = [&cosines](int i) { return static_cast<float>(cosines[i]); };
    const float x1 = v.X * c(0) - v.Y * s(0);
    const float y1 = v.X * s(0) + v.Y * c(0);
    const float y2 = y1 * c(1) - v.Z * s(1);
    const float z1 = y1 * s(1) + v.Z * c(1);
    const float x2 = x1 * c(2) - z1 * s(2);
    const float z2 = x1 * s(2) + z1 * c(2);
    return {x2, y2, z2};
}

} // namespace vantor::ps
