#pragma once

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::test {

inline void expectNear(const vantor::core::vector3df& actual, const vantor::core::vector3df& expected,
                       float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

// The unit quaternion of a right-handed turn by degrees about a unit axis.
inline vantor::core::quaternion axisAngle(const vantor::core::vector3df& axis, float degrees) {
    const float half = degrees * 3.14159265f / 360.0f;
    return {axis.X * std::sin(half), axis.Y * std::sin(half), axis.Z * std::sin(half), std::cos(half)};
}

} // namespace vesk::test
