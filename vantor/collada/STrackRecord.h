#pragma once

#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"

#include <cstdint>

namespace vantor::collada {

class CAnimationTrackEx;

// A sampler of a track as the key code reads it, with the track type its channel names (the texture
// transform reads one sampler per component and tells them apart by that type).
struct STrackSampler {
    int32_t interpolate = 0;
    int32_t timeEncoding = 0;
    int32_t timeBuffer = 0;
    int32_t elementKind = 0;
    int32_t componentCount = 0;
    int32_t valueBuffer = 0;
    uint16_t valueOffset = 0;
    uint16_t valueStride = 0;
    int32_t channelType = 0;
};

// A track record of a loaded database, copied out of the image once when the file is resolved, so that
// evaluating it reads plain fields and never follows an offset. Its class is null for a track that no
// class serves or that failed its checks: the animation code skips it.
struct STrackRecord {
    static constexpr uint32_t kMaxDefaultBytes = 20;
    static constexpr uint32_t kMaxQuantizedComponents = 4;

    const CAnimationTrackEx* trackClass = nullptr;
    const STrackSampler* samplers = nullptr;
    int32_t samplerCount = 0;

    // The target info: component mask, the target parameter's component count and the default value,
    // whose first defaultBytes bytes the file holds (as stored: little-endian floats, or bytes).
    bool hasTargetInfo = false;
    int32_t componentMask = 0;
    int32_t targetComponentCount = 0;
    uint32_t defaultBytes = 0;
    alignas(4) uint8_t defaultValue[kMaxDefaultBytes] = {};

    // The quantization: encoding 0 signed 8-bit, 1 signed 16-bit, 2 floats; -1 without a record. A
    // quantized component i decodes as offsets[i] + scales[i] x integer; quantizedComponents of each
    // were in the file.
    int32_t encoding = -1;
    uint32_t quantizedComponents = 0;
    float scales[kMaxQuantizedComponents] = {};
    float offsets[kMaxQuantizedComponents] = {};

    // The stored record (names, target descriptor).
    TResRef<SAnimation> record;

    // Float i of the default value (0 past what the file holds).
    float defaultFloat(uint32_t index) const {
        return 4 * index + 4 <= defaultBytes ? decodeLittleEndian<float>(defaultValue + 4 * index) : 0.0f;
    }
};

} // namespace vantor::collada
