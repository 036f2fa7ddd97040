#pragma once

#include "vantor/core/quaternion.h"

namespace vantor::collada {

// The additive blend of rotations: from the identity, each value in order is multiplied in on the right
// (the accumulated rotation on the left). A value of weight exactly 1 goes in unchanged; any other is
// turned into its axis and angle (2 acos w), its angle scaled by the weight. A value whose axis is
// shorter than 1e-6 or whose w lies outside [-1, 1] adds no rotation.
void blendQuaternions(const core::quaternion* values, const float* weights, int count, core::quaternion& out);

} // namespace vantor::collada
