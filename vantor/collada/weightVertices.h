#pragma once

#include <cstdint>

namespace vantor::collada {

// Morph blending over float triples, each stream stride bytes apart: count vertices of destination become
// weight x source (setWeightedVertex) or have weight x source added (addWeightedVertex). A weight of 0 writes
// nothing; a weight of 1 copies (one block copy when both strides are 12) or adds plainly.
void setWeightedVertex(uint8_t* destination, uint16_t destinationStride, const uint8_t* source, uint16_t sourceStride,
                       float weight, uint32_t count);
void addWeightedVertex(uint8_t* destination, uint16_t destinationStride, const uint8_t* source, uint16_t sourceStride,
                       float weight, uint32_t count);

} // namespace vantor::collada
