#pragma once

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

// Turns a stream of target orientations, given as Euler angles in degrees, into a smoothly blended
// rotation: whenever the target changes, the rotation turns from the one the owner holds at that moment to
// the new target over m_duration milliseconds. Parts that turn toward a commanded direction feed it their
// current rotation and the commanded angles every frame.
struct TimedRotationBlend {
    // The rotation for this frame. A target that differs from the last one in any angle restarts the blend
    // from the current rotation; the same target keeps blending (a blend that ended gives the target).
    vantor::core::quaternion Update(const vantor::core::quaternion& current,
                                    const vantor::core::vector3df& targetDegrees, int32_t elapsedMs);

    // The rotation when the target last changed.
    vantor::core::quaternion m_from;
    // The target.
    vantor::core::quaternion m_to;
    // The Euler angles in degrees of the last target.
    vantor::core::vector3df m_lastAngles;
    // Milliseconds left of the current blend.
    int32_t m_remaining = 0;
    // Milliseconds of a full blend, set by the owner; 0 jumps to each target at once.
    int32_t m_duration = 0;
};
