#pragma once

#include <cstdint>

namespace lumet {

// A whole number between two bounds of an emitter's data, drawn from the engine's generator: the first
// bound when both are equal (nothing is drawn); else one draw r, and the first bound moved toward the second
// by r mod |second - first|. Worked out in 64 bits, so that no pair of 32-bit bounds overflows: the answer
// lies in [first, second) when first < second, and in (second, first] when the bounds come reversed.
int64_t RandomBetween(int64_t first, int64_t second);

} // namespace lumet
