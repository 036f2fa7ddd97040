#pragma once

#include "vantor/core/vector3d.h"

#include <LinearMath/btVector3.h>

// Vectors between the engine and the physics library.
inline btVector3 ToBullet(const vantor::core::vector3df& v) {
    return {v.X, v.Y, v.Z};
}

inline vantor::core::vector3df FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
