#pragma once

// The geometric helpers that triggers, collision zones, cameras, projectiles, actors and decals share. The
// segment clip and the point-in-triangle test are the engine's own (its picking uses them too); the shortest
// rotation between two directions is the game's. None holds state or allocates.
#include "vantor/core/GeometryHelpers.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

// The cosine of a quarter turn as a 32-bit float: the w of every half turn QuaternionFromTo gives.
inline constexpr float kHalfTurnW = -4.371139e-8f;

// The shortest rotation (x, y, z, w) that turns the direction from into the direction to; neither need be
// of unit length. Directions within 0.999999 of each other give the identity. Opposite directions (or a dot
// product that is not a number) give a half turn about the axis (1, 0, 0) x from, or (0, 1, 0) x from when
// that one is too short, both taken with the unnormalised from; its w is kHalfTurnW.
void QuaternionFromTo(vantor::core::quaternion& out, const vantor::core::vector3df& from,
                      const vantor::core::vector3df& to);
