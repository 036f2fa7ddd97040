#pragma once

#include <cstdint>
#include <limits>

namespace vantor::collada {

struct SKeyBufferTable;
struct STrackRecord;

// The result of the last key search, owned by the caller of an evaluation. A search at exactly the cached
// time is answered from the cache when it is enabled, so tracks that share their key times (or one track
// evaluated several times in a frame) search once.
struct SKeyCache {
    float fraction = 0.0f;
    // Starts at the lowest float so that the first search always runs.
    float time = std::numeric_limits<float>::lowest();
    int32_t key = 0;
    uint8_t interpolate = 0;
    uint8_t enabled = 0;
};

// What every key operation reads: the track, the key buffers of the segment being played, and the key
// cache (null: none). The caller builds it on the stack for each evaluation.
struct STrackContext {
    const STrackRecord* track = nullptr;
    const SKeyBufferTable* keyBuffers = nullptr;
    SKeyCache* cache = nullptr;
};

} // namespace vantor::collada
