#pragma once

#include "vantor/collada/CSkinData.h"
#include "vantor/core/CMatrix4.h"

#include <cstdint>

namespace vantor::collada::detail {

// The inner loops of processor skinning, one call per bone: for each of the bone's n influences (weight w,
// vertex v), destination[v] += w x (bone x source[v]) in every stream, the first stream as points (the
// bone's translation applies) and the others as directions (not renormalised). Only x, y and z of a
// destination element are written; the caller zeroes the destinations before the first bone. A stream is
// a base address and a stride in bytes; element v is three floats at base + v x stride. n is at least 1.

// Positions only.
void skinPositions(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                   uint32_t sourceStride, const uint8_t* sourcePositions, uint32_t destinationStride,
                   uint8_t* destinationPositions);

// Positions and normals.
void skinPositionsNormals(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                          uint32_t positionStride, const uint8_t* sourcePositions, uint32_t normalStride,
                          const uint8_t* sourceNormals, uint32_t destinationPositionStride,
                          uint8_t* destinationPositions, uint32_t destinationNormalStride,
                          uint8_t* destinationNormals);

// Positions, normals, tangents and binormals, a stride for each stream. Two passes over the influences:
// positions and normals first, then tangents and binormals.
struct SSkinFullStreams {
    uint32_t stride[4];
    const uint8_t* base[4];
};
struct SSkinFullDestinations {
    uint32_t stride[4];
    uint8_t* base[4];
};
void skinFull(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
              const SSkinFullStreams& source, const SSkinFullDestinations& destination);

// skinFull's two forms, the same floats from both: the baseline one runs on any processor; the wide one takes
// eight influences a step where the processor has AVX and the four source streams lie one after the other
// (one stride, each base 12 bytes past the one before), and is the baseline one elsewhere. skinFull uses the
// wide one.
bool canSkinFullWide();
void skinFullBaseline(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                      const SSkinFullStreams& source, const SSkinFullDestinations& destination);
void skinFullWide(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                  const SSkinFullStreams& source, const SSkinFullDestinations& destination);

// Four streams sharing one layout: one source stride for the four source bases (position, then three
// direction streams), one destination stride for the four destination bases.
void skinSharedLayout(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                      uint32_t sourceStride, const uint8_t* const (&sourceBases)[4], uint32_t destinationStride,
                      uint8_t* const (&destinationBases)[4]);

} // namespace vantor::collada::detail
