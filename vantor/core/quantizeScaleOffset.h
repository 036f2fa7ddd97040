#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/core/computeBoundingBox.h"
#include "vantor/core/vector3d.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace vantor::core {

// The float nearest to 1 / 65535 (bits 0x37800080): the quantisation step of a unit extent.
inline constexpr float kQuantizationStep = std::bit_cast<float>(0x37800080u);

// Quantises count strided positions into signed 16-bit triples: per axis, scale = extent × kQuantizationStep and
// offset = the box's centre, so that position ≈ stored × scale + offset; each stored value is
// (coordinate − offset) / scale truncated toward zero, and an axis of no extent stores 0. The scale and offset
// are always computed (zero for no positions); the destination is written only with a stride and a count.
template <class Destination, class Source>
void quantizeScaleOffset(void* destination, uint32_t destinationStride, const void* source, uint32_t sourceStride,
                         uint32_t count, Source& scale, Source& offset);

template <>
inline void quantizeScaleOffset<vector3d<short>, vector3d<float>>(void* destination, uint32_t destinationStride,
                                                                  const void* source, uint32_t sourceStride,
                                                                  uint32_t count, vector3d<float>& scale,
                                                                  vector3d<float>& offset) {
    aabbox3d<float> box;
    computeBoundingBox<float>(source, 3, sourceStride, count, box);
    scale = (box.MaxEdge - box.MinEdge) * kQuantizationStep;
    offset = (box.MinEdge + box.MaxEdge) * 0.5f;
    if (destinationStride == 0) {
        return;
    }
    const float scales[3] = {scale.X, scale.Y, scale.Z};
    const float offsets[3] = {offset.X, offset.Y, offset.Z};
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < count; ++i, in += sourceStride, out += destinationStride) {
        float coordinates[3];
        std::memcpy(coordinates, in, sizeof coordinates);
        short stored[3];
        for (int axis = 0; axis < 3; ++axis) {
            stored[axis] =
                scales[axis] != 0.0f ? static_cast<short>((coordinates[axis] - offsets[axis]) / scales[axis]) : 0;
        }
        std::memcpy(out, stored, sizeof stored);
    }
}

} // namespace vantor::core
