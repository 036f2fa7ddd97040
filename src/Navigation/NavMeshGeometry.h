#pragma once

// Small plane geometry the navigation's following and movement share. The vertical axis is Z; 2-D means
// the XY plane.
#include "vantor/core/vector3d.h"

namespace navgeometry {

// The 2-D cross product u.x v.y - u.y v.x: positive when v turns counter-clockwise from u.
inline float Cross2(const vantor::core::vector3df& u, const vantor::core::vector3df& v) {
    return u.X * v.Y - u.Y * v.X;
}

// Whether two points coincide in XY.
inline bool SameXY(const vantor::core::vector3df& a, const vantor::core::vector3df& b) {
    return a.X == b.X && a.Y == b.Y;
}

} // namespace navgeometry
