#pragma once

#include "vantor/core/quaternion.h"

#include <cstdint>

namespace vantor::collada {

struct STrackContext;

// Rotation keys stored as signed 16-bit (E = short) or 8-bit (E = char) integers: both keys' four
// components decoded as offset + scale x integer with the track's quantization, then slerped at the
// fraction.
template <class E>
void interpolateQuantizedQuaternion(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                                    core::quaternion& out);

extern template void interpolateQuantizedQuaternion<short>(const STrackContext&, int32_t, int32_t, float,
                                                           core::quaternion&);
extern template void interpolateQuantizedQuaternion<char>(const STrackContext&, int32_t, int32_t, float,
                                                          core::quaternion&);

} // namespace vantor::collada
