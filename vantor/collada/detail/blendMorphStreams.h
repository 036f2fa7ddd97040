#pragma once

#include "vantor/video/CVertexStreams.h"

#include <cstdint>

namespace vantor::collada::detail {

// One geometry of a morph with its weight; null streams for a target whose geometry could not be built.
struct SMorphSource {
    const video::CVertexStreams* streams = nullptr;
    float weight = 0.0f;
};

// The base geometry's weight: 1 minus the targets' weights, subtracted in order, for the normalised method (0)
// with at least one target; 1 for the relative method (any other value).
float getMorphBaseWeight(int32_t method, const float* targetWeights, uint32_t targetCount);

// Writes the weighted sum of the sources' positions, and of their normals when the output and the first
// blended source both have normal data, into out's Position and Normal streams for vertices [first, end):
// the first source whose weight exceeds 1e-6 in magnitude is written weighted, every later source whose weight
// is not 0 is added weighted (normals only from sources that have them). Normals are not renormalised. Sources
// whose streams are missing, quantised, not float triples or do not cover the range are left out; without any
// source to blend the positions become zero. Answers whether the output's position stream could be written.
bool blendMorphStreams(video::CVertexStreams& out, const SMorphSource* sources, uint32_t sourceCount, uint32_t first,
                       uint32_t end);

} // namespace vantor::collada::detail
