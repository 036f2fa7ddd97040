#pragma once

#include "vantor/collada/CSkinData.h"
#include "vantor/core/CMatrix4.h"

#include <cstdint>

namespace vantor::collada::detail {

// One vector stream of a buffer that skinning reads and writes: float triples, stride bytes apart.
struct SSkinStream {
    const uint8_t* source = nullptr;
    uint32_t sourceStride = 12;
    uint8_t* destination = nullptr;
    uint32_t destinationStride = 12;
};

// The most streams one skinning call writes: position, normal, tangent and binormal.
constexpr uint32_t kMaxSkinStreams = 4;

// Skins vertices [0, vertexCount) of a mesh buffer by its influence lists: zeroes the destinations, then runs
// the kernel of the streams' layout (skinKernels.h) once per bone, so that each bone matrix is loaded once. Stream 0 holds points (the bone's translation applies), the others
// directions. For every stream, destination = the sum over the influences (w, v) of each bone b of
// w x palette[b] x source[v]; vertices no bone moves become zero, and directions are not renormalised. The
// caller makes sure that vertexCount covers the lists' vertexSpan and that the palette has their bones.
void skinVertices(const CSkinData::SBufferInfluences& influences, const core::matrix4* palette, uint32_t vertexCount,
                  const SSkinStream* streams, uint32_t streamCount);

// Skins vertex by vertex from the per-vertex bone indices and weights of skin vertices [firstVertex,
// firstVertex + vertexCount), stopping at a vertex's first zero weight, and writes a light vector per vertex
// into the colour stream: the light direction (directional) or the light position minus the source position
// (point), normalised, taken into each bone's space by the transposed 3x3 part of its palette matrix,
// weighted, summed and normalised again, written as (0.5 x + 0.5, 0.5 y + 0.5, 0.5 z + 0.5, 1).
struct SSkinLight {
    bool directional = true;
    float vector[3] = {0, 0, 1};
    uint8_t* color = nullptr;
    uint32_t colorStride = 16;
};
void skinVerticesWithLight(const CSkinData& skin, uint32_t firstVertex, uint32_t vertexCount,
                           const core::matrix4* palette, const SSkinStream* streams, uint32_t streamCount,
                           const SSkinLight& light);

} // namespace vantor::collada::detail
