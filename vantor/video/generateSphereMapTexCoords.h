#pragma once

#include "vantor/core/CMatrix4.h"

#include <cstdint>

namespace vantor::video {

// Sphere-map (environment) texture coordinates computed on the processor. For each vertex the eye vector u
// (the position through viewMatrix, normalised) is reflected about the normal n, r = u - 2 (u . n) n, and
// (s, t) = (0.5 + r.x k, 0.5 - r.y k) with k = 0.5 / |(r.x, r.y, r.z + 1)|. The normal goes through
// normalMatrix and is normalised when one is given, else through viewMatrix's rotation part unnormalised.
// Positions and normals are three floats, the output two floats per vertex; each pointer steps by its stride
// in bytes. A reflection of exactly (0, 0, -1) has no direction on the map and gets (0.5, 0.5).
void generateSphereMapTexCoords(const core::matrix4& viewMatrix, const core::matrix4* normalMatrix,
                                uint32_t vertexCount, const void* positions, uint32_t positionStride,
                                const void* normals, uint32_t normalStride, void* out, uint32_t outStride);

} // namespace vantor::video
