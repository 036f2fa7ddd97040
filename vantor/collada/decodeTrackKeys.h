#pragma once

// Reading key values in place: the bytes of a key of a sampler, and its components decoded by the key
// encoding of a track class (float, short or char keys). Tracks are checked once when their database is
// resolved (CAnimationTrackTable), so nothing here checks again.

#include "vantor/collada/ResRecordFields.h"
#include "vantor/collada/SKeyBufferTable.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/collada/STrackRecord.h"

#include <cstdint>
#include <type_traits>

namespace vantor::collada {

// The first byte of key value `key` of sampler `sampler` of the context's track.
inline const uint8_t* getKeyValueAddress(const STrackContext& context, int32_t sampler, int32_t key) {
    const STrackSampler& keys = context.track->samplers[sampler];
    return context.keyBuffers->buffers[keys.valueBuffer].data + keys.valueOffset +
           static_cast<uint32_t>(key) * keys.valueStride;
}

// Bytes of one stored component of key element E (float, short or char: the key encodings).
template <class E> constexpr uint32_t kKeyElementBytes = sizeof(E);

// Component `component` of a key stored as E, decoded with quantization component `scaleIndex`: floats as
// they are, signed 16-bit (short) and 8-bit (char) integers as offset + scale x integer.
template <class E>
inline float decodeKeyComponent(const STrackRecord& track, const uint8_t* key, uint32_t component,
                                uint32_t scaleIndex) {
    if constexpr (std::is_same_v<E, float>) {
        return decodeLittleEndian<float>(key + 4 * component);
    } else if constexpr (std::is_same_v<E, short>) {
        const auto value = static_cast<int16_t>(decodeLittleEndian<uint16_t>(key + 2 * component));
        return track.offsets[scaleIndex] + track.scales[scaleIndex] * static_cast<float>(value);
    } else {
        static_assert(std::is_same_v<E, char>, "keys are floats, shorts or chars");
        const auto value = static_cast<int8_t>(key[component]);
        return track.offsets[scaleIndex] + track.scales[scaleIndex] * static_cast<float>(value);
    }
}

// Whether keys stored as E read the track's quantization.
template <class E> constexpr bool kQuantizedKeys = !std::is_same_v<E, float>;

} // namespace vantor::collada
