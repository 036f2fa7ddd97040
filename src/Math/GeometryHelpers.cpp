/*
 * Builds the shortest rotation between two directions, handling nearly equal and nearly opposite
 * ones apart from the general half-angle formula.
 */
#include "Math/GeometryHelpers.h"

#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

constexpr float kParallelCosine = 0.999999f;
constexpr float kShortAxisSquared = 1e-6f;

} // namespace

void QuaternionFromTo(quaternion& out, const vector3df& from, const vector3df& to) {
    vector3df a = from;
    vector3df b = to;
    a.normalize();
    b.normalize();
    const float d = a.dotProduct(b);
    if (d >= kParallelCosine) {
        out = quaternion(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    // A dot product that is not a number fails both comparisons, so it is tested explicitly;
    // otherwise it would spread through the square root into the result.
    if (d <= -kParallelCosine || std::isnan(d)) {
        // (1, 0, 0) x from, else (0, 1, 0) x from, written out.
        vector3df axis(0.0f, -from.Z, from.Y);
        if (axis.getLengthSQ() <= kShortAxisSquared) {
            axis.set(from.Z, 0.0f, -from.X);
        }
        axis.normalize();
        out = quaternion(axis.X, axis.Y, axis.Z, kHalfTurnW);
        return;
    }
    // The earlier cut-offs keep 1 + d above zero, so the division by s is well defined.
    const float s = std::sqrt(2.0f * (1.0f + d));
    const vector3df c = a.crossProduct(b) / s;
    out = quaternion(c.X, c.Y, c.Z, s * 0.5f);
}
