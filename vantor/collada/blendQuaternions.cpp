#include "vantor/collada/blendQuaternions.h"

#include <cmath>

namespace vantor::collada {

void blendQuaternions(const core::quaternion* values, const float* weights, int count, core::quaternion& out) {
    core::quaternion result;
    for (int i = 0; i < count; ++i) {
        const core::quaternion& value = values[i];
        const float weight = weights[i];
        if (weight == 1.0f) {
            result = result * value;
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
        result = result * core::quaternion(value.X * scale, value.Y * scale, value.Z * scale, std::cos(halfAngle));
    }
    out = result;
}

} // namespace vantor::collada
