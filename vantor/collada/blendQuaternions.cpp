#include "vantor/collada/blendQuaternions.h"

#include <cmath>

namespace vantor::collada {

namespace {

// result x factor, where the first factor simply becomes the result: the identity times a rotation is that
// rotation, so the product with the starting identity is skipped.
inline void multiplyIn(core::quaternion& result, bool& identity, const core::quaternion& factor) {
    result = identity ? factor : result * factor;
    identity = false;
}

} // namespace

void blendQuaternions(const core::quaternion* values, const float* weights, int count, core::quaternion& out) {
    core::quaternion result;
    bool identity = true;
    for (int i = 0; i < count; ++i) {
        const core::quaternion& value = values[i];
        const float weight = weights[i];
        if (weight == 1.0f) {
            multiplyIn(result, identity, value);
            continue;
        }
        if (!(value.W >= -1.0f && value.W <= 1.0f)) {
            continue;
        }
        const float axisLength = std::sqrt(value.X * value.X + value.Y * value.Y + value.Z * value.Z);
        if (axisLength <= 1e-6f) {
            continue;
        }
        const float halfAngle = std::acos(value.W) * weight;
        const float scale = std::sin(halfAngle) / axisLength;
        multiplyIn(result, identity,
                   core::quaternion(value.X * scale, value.Y * scale, value.Z * scale, std::cos(halfAngle)));
    }
    out = result;
}

} // namespace vantor::collada
