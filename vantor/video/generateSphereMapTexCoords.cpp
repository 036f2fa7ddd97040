/*
 * Walks positions and normals in step, reflects each eye vector about its normal and projects the
 * reflection onto a sphere map. Small local vector helpers do the arithmetic, and all reads and
 * writes go through memcpy, so the strides need not keep floats aligned.
 */
#include "vantor/video/generateSphereMapTexCoords.h"

#include <cmath>
#include <cstring>

namespace vantor::video {

namespace {

struct SVec {
    float x, y, z;

    float lengthSquared() const { return x * x + y * y + z * z; }
    SVec normalisedIfNotZero() const {
        const float squared = lengthSquared();
        if (squared == 0.0f) {
            return *this;
        }
        const float inverse = 1.0f / std::sqrt(squared);
        return {x * inverse, y * inverse, z * inverse};
    }
};

SVec readVec(const uint8_t* at) {
    float values[3];
    std::memcpy(values, at, sizeof(values));
    return {values[0], values[1], values[2]};
}

// Elements 0 to 2, 4 to 6 and 8 to 10 are the images of the x, y and z axes; the translation in 12
// to 14 is left out, as normals must not be shifted.
SVec rotate(const core::matrix4& m, const SVec& v) {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
}

SVec transformPoint(const core::matrix4& m, const SVec& v) {
    const SVec r = rotate(m, v);
    return {r.x + m[12], r.y + m[13], r.z + m[14]};
}

} // namespace

void generateSphereMapTexCoords(const core::matrix4& viewMatrix, const core::matrix4* normalMatrix,
                                uint32_t vertexCount, const void* positions, uint32_t positionStride,
                                const void* normals, uint32_t normalStride, void* out, uint32_t outStride) {
    const auto* position = static_cast<const uint8_t*>(positions);
    const auto* normal = static_cast<const uint8_t*>(normals);
    auto* output = static_cast<uint8_t*>(out);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const SVec u = transformPoint(viewMatrix, readVec(position)).normalisedIfNotZero();
        const SVec n = normalMatrix != nullptr ? rotate(*normalMatrix, readVec(normal)).normalisedIfNotZero()
                                               : rotate(viewMatrix, readVec(normal));
        const float twiceDot = 2.0f * (u.x * n.x + u.y * n.y + u.z * n.z);
        const SVec r{u.x - twiceDot * n.x, u.y - twiceDot * n.y, u.z - twiceDot * n.z};
        const float denominator = std::sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0f) * (r.z + 1.0f));
        // With u = (0, 0, -1) and n = (0.6, 0, 0.8), twiceDot is -1.6 and r is (0.96, 0, 0.28).
        // The denominator is then 1.6, k is 0.3125 and the result (0.8, 0.5).
        const float k = denominator != 0.0f ? 0.5f / denominator : 0.0f;
        const float st[2] = {0.5f + r.x * k, 0.5f - r.y * k};
        std::memcpy(output, st, sizeof(st));
        position += positionStride;
        normal += normalStride;
        output += outStride;
    }
}

} // namespace vantor::video
