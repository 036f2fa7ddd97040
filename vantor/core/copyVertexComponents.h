#pragma once

#include "vantor/core/CMatrix4.h"

#include <cstdint>

namespace vantor::core {

// Copies count three-component points into floats transformed by the matrix (column vectors, translation in
// elements 12 to 14). Float and 16-bit integer sources are read; other value types write nothing. Answers
// the destination.
uint8_t* copyComponentSF(uint8_t* destination, uint32_t destinationStride, const uint8_t* source, uint32_t sourceStride,
                         uint32_t sourceValueType, uint32_t count, const matrix4& transform);

// The same for directions: only the upper 3x3 of the matrix applies, without renormalisation. Byte and 16-bit
// integer sources are read as fixed-point unit values (divided by 127 and 32767).
uint8_t* copyComponentBSF(uint8_t* destination, uint32_t destinationStride, const uint8_t* source,
                          uint32_t sourceStride, uint32_t sourceValueType, uint32_t count, const matrix4& transform);

} // namespace vantor::core
