#pragma once

#include "vantor/collada/CAnimationBlockHolder.h"

#include <cstdint>

namespace vantor::collada {
class CAnimationBlock;
class CColladaDatabase;
struct STrackRecord;
} // namespace vantor::collada

namespace vantor::ps {

// Frame numbers count frames of 1000/30 ms; the key hint of a sampling over life is this many keys per second.
constexpr float kTrackMillisecondsPerFrame = 33.333332f;

// Evaluates the track at timeMs over the block's key buffers through the track's own class, searching from
// keyHint and writing the key used back into it; interpolate false takes the key at or before the time. The
// class writes valueBytes bytes into out; nothing is written (false) when the track has no class, the block
// is null or the class writes a value of another size than out holds.
bool sampleTrack(const collada::STrackRecord* track, const collada::CAnimationBlock* block, float timeMs, void* out,
                 uint32_t valueBytes, int32_t& keyHint, bool interpolate);

// The first and last key times, in whole milliseconds, of the track's first sampler in the block: 32-bit
// milliseconds, or 16-bit or 8-bit frame numbers made int(frame × 33.333332). Both 0 for another time
// encoding, a missing time buffer or no keys.
void getTrackTimeSpan(const collada::STrackRecord* track, const collada::CAnimationBlock* block, int32_t& firstMs,
                      int32_t& lastMs);

// What a particle model samples its "...Track" settings through during one pass over its particles: the
// context's animation database (a collada::CColladaDatabase, or null: no track gives a value) and the block of
// its whole range, taken from the streaming manager on the first sampling and released with the sampler.
class PTrackSampler {
public:
    explicit PTrackSampler(const void* animationDatabase)
        : m_library(static_cast<const collada::CColladaDatabase*>(animationDatabase)) {}
    PTrackSampler(const PTrackSampler&) = delete;
    PTrackSampler& operator=(const PTrackSampler&) = delete;

    // The track's value at the normalised time t of its key span (t × (last − first) ms, not offset by the
    // first key). keyHint null starts the search from int(t × 1000 / 33.333332); otherwise the caller's hint is
    // used and advanced. False (out untouched) without a track, a database or a value of valueBytes.
    bool sampleOverLife(const void* track, float t, void* out, uint32_t valueBytes, int32_t* keyHint = nullptr);

    template <class Value> bool sampleOverLife(const void* track, float t, Value& out, int32_t* keyHint = nullptr) {
        return sampleOverLife(track, t, &out, sizeof(Value), keyHint);
    }

    // The track's value at timeMs. With useHint the key search starts from keyHint, which is advanced to the key
    // used; without it the search starts from the first key and keyHint is left as it is. False (out untouched)
    // as for sampleOverLife.
    bool sampleAt(const void* track, float timeMs, void* out, uint32_t valueBytes, int32_t& keyHint, bool useHint);

private:
    const collada::CAnimationBlock* block();

    const collada::CColladaDatabase* m_library;
    collada::CAnimationBlockHolder m_block;
    bool m_asked = false;
};

// Whether a model uses a track setting: its "...OverLife" switch is 1 or more and a track is bound.
inline bool usesTrack(int32_t overLife, const void* track) {
    return overLife >= 1 && track != nullptr;
}

} // namespace vantor::ps
