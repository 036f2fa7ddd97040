#include "vantor/collada/findKey.h"

#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/SKeyBufferTable.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/collada/STrackRecord.h"

#include <algorithm>
#include <cmath>

namespace vantor::collada {

namespace {

// Float to whole milliseconds, rounding down and saturating at the ends of the range (NaN gives 0). Key times
// are whole milliseconds or frames at or after 0, for which this is the truncation. Millisecond keys are
// signed: a time counts as on a key when it lies within that key's millisecond, below 0 as above it.
int32_t toFlooredMilliseconds(float ms) {
    if (std::isnan(ms)) {
        return 0;
    }
    if (ms <= -2147483648.0f) {
        return INT32_MIN;
    }
    return ms >= 2147483648.0f ? INT32_MAX : static_cast<int32_t>(std::floor(ms));
}

// Key times in one encoding. The search compares in the stored unit: frames against the time divided
// by the frame length, milliseconds against the time.
template <class Stored, bool Frames> struct TKeyTimes {
    static constexpr uint32_t kWidth = sizeof(Stored);

    static float stored(const uint8_t* times, uint32_t key) {
        return static_cast<float>(decodeLittleEndian<Stored>(times + kWidth * key));
    }
    static float searchTime(float timeMs) { return Frames ? timeMs / kMillisecondsPerFrame : timeMs; }
    static float milliseconds(const uint8_t* times, uint32_t key) {
        return Frames ? stored(times, key) * kMillisecondsPerFrame : stored(times, key);
    }
    static int32_t wholeMilliseconds(const uint8_t* times, uint32_t key) {
        if constexpr (Frames) {
            return toFlooredMilliseconds(milliseconds(times, key));
        } else {
            return decodeLittleEndian<int32_t>(times + kWidth * key);
        }
    }
};
using TFrameTimes8 = TKeyTimes<uint8_t, true>;
using TFrameTimes16 = TKeyTimes<uint16_t, true>;
using TMillisecondTimes = TKeyTimes<int32_t, false>;

// The last key in 1..n-1 whose time is not later than t, else 0.
template <class Times> uint32_t binarySearchKey(const uint8_t* times, uint32_t count, float searchTime) {
    int32_t low = 1;
    int32_t high = static_cast<int32_t>(count) - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        if (searchTime < Times::stored(times, static_cast<uint32_t>(middle))) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return static_cast<uint32_t>(std::max(high, 0));
}

// The same key, looked for next to the hint first.
template <class Times> uint32_t searchKeyNear(const uint8_t* times, uint32_t count, float searchTime, int32_t hint) {
    const uint32_t last = count - 1;
    const auto later = [&](uint32_t key) { return searchTime < Times::stored(times, key); };
    uint32_t key = static_cast<uint32_t>(std::clamp<int32_t>(hint, 0, static_cast<int32_t>(last)));
    if (key > 0 && later(key)) {
        --key;
    } else if (key < last && !later(key + 1)) {
        key = key + 2 <= last && !later(key + 2) ? key + 2 : key + 1;
    }
    // The key must be at or before the time, and the next one after it.
    if ((key > 0 && later(key)) || (key < last && !later(key + 1))) {
        key = binarySearchKey<Times>(times, count, searchTime);
    }
    return key;
}

// Steps after the key is found: whether to interpolate and by which fraction. Writes the fraction only
// where the search decides one, as the cache keeps the last one written.
template <class Times>
bool decideInterpolation(const STrackSampler& sampler, const uint8_t* times, uint32_t count, float timeMs, int32_t& key,
                         float& fraction) {
    const auto found = static_cast<uint32_t>(key);
    if (sampler.interpolate == 0 || found + 1 >= count ||
        toFlooredMilliseconds(timeMs) == toFlooredMilliseconds(Times::milliseconds(times, found))) {
        return false;
    }
    const int32_t start = Times::wholeMilliseconds(times, found);
    const int32_t end = Times::wholeMilliseconds(times, found + 1);
    if (start == end) {
        return false;
    }
    const float share = (timeMs - static_cast<float>(start)) / static_cast<float>(int64_t{end} - start);
    if (share > 1.0f) {
        fraction = 1.0f;
        key = static_cast<int32_t>(found + 1);
        return false;
    }
    fraction = std::max(share, 0.0f);
    if (fraction == 1.0f) {
        key = static_cast<int32_t>(found + 1);
        return false;
    }
    return fraction != 0.0f;
}

template <class Times>
bool searchKeys(const STrackContext& context, const STrackSampler& sampler, const SKeyBuffer& buffer, float timeMs,
                int32_t& key, float& fraction, bool hinted) {
    const uint32_t count = buffer.size / Times::kWidth;
    if (count == 0) {
        key = 0;
        return false;
    }
    const auto search = [&](int32_t& foundKey, float& foundFraction) {
        const float searchTime = Times::searchTime(timeMs);
        foundKey = static_cast<int32_t>(hinted ? searchKeyNear<Times>(buffer.data, count, searchTime, foundKey)
                                               : binarySearchKey<Times>(buffer.data, count, searchTime));
        return decideInterpolation<Times>(sampler, buffer.data, count, timeMs, foundKey, foundFraction);
    };
    SKeyCache* cache = context.cache;
    if (cache == nullptr || cache->enabled == 0) {
        return search(key, fraction);
    }
    // A cached key of another track (a caller sharing one cache between tracks whose key times differ)
    // is only used where this track has it.
    const bool cachedKeyFits = cache->key >= 0 && static_cast<uint32_t>(cache->key) + cache->interpolate < count;
    if (timeMs != cache->time || !cachedKeyFits) {
        cache->time = timeMs;
        cache->key = key;
        cache->interpolate = search(cache->key, cache->fraction) ? 1 : 0;
    }
    key = cache->key;
    fraction = cache->fraction;
    return cache->interpolate != 0;
}

bool dispatchSearch(const STrackContext& context, int32_t samplerIndex, const SKeyBuffer& times, float timeMs,
                    int32_t& key, float& fraction, bool hinted) {
    const STrackSampler& sampler = context.track->samplers[samplerIndex];
    switch (sampler.timeEncoding) {
    case kFrameTimes8:
        return searchKeys<TFrameTimes8>(context, sampler, times, timeMs, key, fraction, hinted);
    case kFrameTimes16:
        return searchKeys<TFrameTimes16>(context, sampler, times, timeMs, key, fraction, hinted);
    case kMillisecondTimes:
        return searchKeys<TMillisecondTimes>(context, sampler, times, timeMs, key, fraction, hinted);
    default:
        return false;
    }
}

} // namespace

uint32_t getKeyTimeWidth(int32_t timeEncoding) {
    switch (timeEncoding) {
    case kFrameTimes8:
        return 1;
    case kFrameTimes16:
        return 2;
    case kMillisecondTimes:
        return 4;
    default:
        return 0;
    }
}

bool findKey(const STrackContext& context, int32_t sampler, const SKeyBuffer& times, float timeMs, int32_t& key,
             float& fraction) {
    return dispatchSearch(context, sampler, times, timeMs, key, fraction, false);
}

bool findKeyHinted(const STrackContext& context, int32_t sampler, const SKeyBuffer& times, float timeMs, int32_t& key,
                   float& fraction) {
    if (getKeyTimeWidth(context.track->samplers[sampler].timeEncoding) == 0) {
        key = 0;
        return false;
    }
    return dispatchSearch(context, sampler, times, timeMs, key, fraction, true);
}

} // namespace vantor::collada
