/*
 * Reads values from animation tracks for the particle models. Both sampling methods of the class
 * first fetch the key block, which is requested once and then held, and hand it with the track to
 * the track's own class, which does the key search and writes the value. Sampling over life also
 * reads the first and last key times, to turn a normalised time into milliseconds. A missing
 * track, library or block ends in false before anything is written.
 */
#include "vantor/ps/PTrackSampler.h"

#include "vantor/collada/CAnimationBlock.h"
#include "vantor/collada/CAnimationStreamingManager.h"
#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/SKeyBufferTable.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/collada/STrackRecord.h"
#include "vantor/collada/findKey.h"

#include <cstring>

namespace vantor::ps {

namespace {

constexpr int32_t kFrameTimes8 = 1;
constexpr int32_t kFrameTimes16 = 3;
constexpr int32_t kMillisecondTimes = 4;

// The caller must keep key inside the buffer, as nothing is checked here. Frame numbers are cut to
// whole milliseconds, so frame 10 gives 333.
int32_t keyTimeMs(const uint8_t* times, int32_t encoding, uint32_t key) {
    switch (encoding) {
    case kMillisecondTimes: {
        int32_t ms = 0;
        // Copied bytewise because the buffer is plain bytes and need not be aligned for a wider
        // integer.
        std::memcpy(&ms, times + 4 * key, sizeof ms);
        return ms;
    }
    case kFrameTimes16: {
        uint16_t frame = 0;
        std::memcpy(&frame, times + 2 * key, sizeof frame);
        return static_cast<int32_t>(static_cast<float>(frame) * kTrackMillisecondsPerFrame);
    }
    case kFrameTimes8:
        return static_cast<int32_t>(static_cast<float>(times[key]) * kTrackMillisecondsPerFrame);
    default:
        return 0;
    }
}

} // namespace

bool sampleTrack(const collada::STrackRecord* track, const collada::CAnimationBlock* block, float timeMs, void* out,
                 uint32_t valueBytes, int32_t& keyHint, bool interpolate) {
    // The size must match before the call, because the track class writes through an untyped
    // pointer and cannot know how much room out has.
    if (track == nullptr || track->trackClass == nullptr || block == nullptr || block->getKeyBuffers() == nullptr ||
        static_cast<uint32_t>(track->trackClass->getValueSize()) != valueBytes) {
        return false;
    }
    const collada::STrackContext context{track, block->getKeyBuffers(), nullptr};
    track->trackClass->getValueHinted(context, timeMs, out, keyHint, interpolate);
    return true;
}

void getTrackTimeSpan(const collada::STrackRecord* track, const collada::CAnimationBlock* block, int32_t& firstMs,
                      int32_t& lastMs) {
    // Set before any check, so that each early return leaves a span of 0.
    firstMs = 0;
    lastMs = 0;
    if (track == nullptr || track->samplerCount < 1 || block == nullptr || block->getKeyBuffers() == nullptr) {
        return;
    }
    const collada::STrackSampler& sampler = track->samplers[0];
    const uint32_t width = collada::getKeyTimeWidth(sampler.timeEncoding);
    const collada::SKeyBuffer* times = block->getKeyBuffers()->find(sampler.timeBuffer);
    // Requiring room for one key keeps keyCount at 1 or more, so keyCount - 1 below cannot wrap
    // around.
    if (width == 0 || times == nullptr || times->data == nullptr || times->size < width) {
        return;
    }
    // Bytes left over after the last whole key are ignored: 10 bytes of 4-byte times make 2 keys.
    const uint32_t keyCount = times->size / width;
    firstMs = keyTimeMs(times->data, sampler.timeEncoding, 0);
    lastMs = keyTimeMs(times->data, sampler.timeEncoding, keyCount - 1);
}

const collada::CAnimationBlock* PTrackSampler::block() {
    if (!m_asked) {
        // Marked before the request, so a null answer is kept too and this sampler never asks
        // again.
        m_asked = true;
        collada::CAnimationStreamingManager* manager = collada::CAnimationStreamingManager::getInstance();
        if (manager != nullptr && m_library != nullptr) {
            m_block.reset(manager->getBlock({m_library, {}, 0}));
        }
    }
    return m_block.get();
}

bool PTrackSampler::sampleOverLife(const void* track, float t, void* out, uint32_t valueBytes, int32_t* keyHint) {
    const auto* record = static_cast<const collada::STrackRecord*>(track);
    if (record == nullptr || m_library == nullptr) {
        return false;
    }
    const collada::CAnimationBlock* held = block();
    int32_t firstMs = 0;
    int32_t lastMs = 0;
    getTrackTimeSpan(record, held, firstMs, lastMs);
    // A hint past the keys is clamped by the search; one out of the integer range is not converted.
    const float hintKeys = t * 1000.0f / kTrackMillisecondsPerFrame;
    // A NaN fails both comparisons and gives 0 as well. For t = 0.5 the hint is key 15.
    int32_t lifeHint = hintKeys > -2147483648.0f && hintKeys < 2147483648.0f ? static_cast<int32_t>(hintKeys) : 0;
    int32_t& hint = keyHint != nullptr ? *keyHint : lifeHint;
    // Subtracted in 64 bits, since two distant 32-bit times could overflow. With keys from 100 to
    // 1100 ms, t = 0.5 samples at 500 ms, not 600.
    const float spanMs = static_cast<float>(static_cast<int64_t>(lastMs) - firstMs);
    return sampleTrack(record, held, t * spanMs, out, valueBytes, hint, true);
}

bool PTrackSampler::sampleAt(const void* track, float timeMs, void* out, uint32_t valueBytes, int32_t& keyHint,
                             bool useHint) {
    const auto* record = static_cast<const collada::STrackRecord*>(track);
    if (record == nullptr || m_library == nullptr) {
        return false;
    }
    const collada::CAnimationBlock* held = block();
    if (useHint) {
        return sampleTrack(record, held, timeMs, out, valueBytes, keyHint, true);
    }
    // The same checks as in sampleTrack, repeated because this path calls getValue directly, which
    // takes no hint and so leaves keyHint alone.
    if (record->trackClass == nullptr || held == nullptr || held->getKeyBuffers() == nullptr ||
        static_cast<uint32_t>(record->trackClass->getValueSize()) != valueBytes) {
        return false;
    }
    const collada::STrackContext context{record, held->getKeyBuffers(), nullptr};
    record->trackClass->getValue(context, timeMs, out, true);
    return true;
}

} // namespace vantor::ps
