#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

namespace vantor::scene {

// One rotational degree of freedom of an inverse-kinematics joint.
struct SIKDegreeOfFreedom {
    core::vector3df axis;
    uint8_t enabled = 0;
    // Copied from the data; nothing in the engine reads it.
    uint8_t flag = 0;
    // The hard range, radians.
    float defaultMinimum = 0.0f;
    float defaultMaximum = 0.0f;
    // The limits in use, always inside the hard range.
    float minimum = 0.0f;
    float maximum = 0.0f;
};

// A joint of an inverse-kinematics chain: up to three degrees of freedom, in order.
struct SIKJoint {
    SIKDegreeOfFreedom degreesOfFreedom[3];
};

} // namespace vantor::scene
