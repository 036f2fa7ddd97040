#include "vantor/collada/blendQuaternions.h"

#include "vantor/core/detail/Float4.h"
#include "vantor/core/inlineTrigonometry.h"

#include <algorithm>
#include <cmath>

namespace vantor::collada {

namespace {

using core::detail::Float4;
using core::detail::Int4;

// Up to four values with their weights, one component (or the weight) per vector, lane i for value i. Unused
// lanes hold the identity at weight 1. The vectors are built from the values in registers: lanes written one by
// one in memory would be read back as a whole before the writes reach it.
struct SFactorLanes {
    Float4 x;
    Float4 y;
    Float4 z;
    Float4 w;
    Float4 weight;

    SFactorLanes(const core::quaternion* values, const float* weights, int count) {
        static const core::quaternion identity;
        const core::quaternion& v0 = values[0];
        const core::quaternion& v1 = count > 1 ? values[1] : identity;
        const core::quaternion& v2 = count > 2 ? values[2] : identity;
        const core::quaternion& v3 = count > 3 ? values[3] : identity;
        x = Float4{v0.X, v1.X, v2.X, v3.X};
        y = Float4{v0.Y, v1.Y, v2.Y, v3.Y};
        z = Float4{v0.Z, v1.Z, v2.Z, v3.Z};
        w = Float4{v0.W, v1.W, v2.W, v3.W};
        weight = Float4{weights[0], count > 1 ? weights[1] : 1.0f, count > 2 ? weights[2] : 1.0f,
                        count > 3 ? weights[3] : 1.0f};
    }
};

} // namespace

void blendQuaternions(const core::quaternion* values, const float* weights, int count, core::quaternion& out) {
    core::quaternion result;
    // The identity times a rotation is that rotation: the first factor becomes the result as it is.
    bool identity = true;
    // The weighted rotations of four values at a time, each lane the value's axis with its angle (2 acos w)
    // scaled by its weight, then multiplied in one by one.
    for (int first = 0; first < count; first += 4) {
        const int lanes = std::min(count - first, 4);
        const SFactorLanes in(values + first, weights + first, lanes);
        const Float4 axisLength = core::detail::squareRoot(in.x * in.x + in.y * in.y + in.z * in.z);
        // Formed while the angles are worked out, so that no division waits for the sines.
        const Float4 inverseAxisLength = 1.0f / axisLength;
        // Lanes of w outside [-1, 1] give NaN here and are skipped below.
        Float4 sine;
        Float4 cosine;
        core::inlineSinCos(core::inlineAcos(in.w) * in.weight, sine, cosine);
        const Float4 scale = sine * inverseAxisLength;
        // A value of weight exactly 1 goes in unchanged.
        const Int4 whole = in.weight == 1.0f;
        const Float4 x = core::detail::select(whole, in.x, in.x * scale);
        const Float4 y = core::detail::select(whole, in.y, in.y * scale);
        const Float4 z = core::detail::select(whole, in.z, in.z * scale);
        const Float4 w = core::detail::select(whole, in.w, cosine);
        // Any other value with w outside [-1, 1] or an axis shorter than 1e-6 adds no rotation.
        const Int4 adds = whole | ((in.w >= -1.0f) & (in.w <= 1.0f) & (axisLength > 1e-6f));
        for (int lane = 0; lane < lanes; ++lane) {
            if (adds[lane] == 0) {
                continue;
            }
            const core::quaternion factor(x[lane], y[lane], z[lane], w[lane]);
            result = identity ? factor : result * factor;
            identity = false;
        }
    }
    out = result;
}

} // namespace vantor::collada
