#pragma once

#include <cstdint>

namespace vantor::collada {

struct SKeyBuffer;
struct STrackContext;

// Frame numbers count frames of 1000/30 ms; this single-precision factor turns them into milliseconds
// (frame 30 is 999.99994 ms, which is 999 whole milliseconds).
constexpr float kMillisecondsPerFrame = 33.333332f;

// Bytes of one key time in a time encoding (1, 2 or 4); 0 for an unknown encoding.
uint32_t getKeyTimeWidth(int32_t timeEncoding);

// The key search of sampler `sampler` of the context's track at a time in milliseconds, over that
// sampler's time buffer: the last key whose time is at or before the time (key 0 before the second key),
// and whether to interpolate from it towards the next key by the fraction. Times exactly on a key, keys
// of the same whole millisecond, the last key and step samplers do not interpolate. The context's key
// cache answers a search at exactly its time without searching. An unknown time encoding finds nothing:
// no interpolation, and key and fraction are left as they were.
bool findKey(const STrackContext& context, int32_t sampler, const SKeyBuffer& times, float timeMs, int32_t& key,
             float& fraction);

// The same result found from a key hint (the key of the previous evaluation): the hint's neighbours are
// tried before a binary search, so playback that moves a little each time searches in constant time. The
// hint is clamped into the keys first; an unknown time encoding gives key 0.
bool findKeyHinted(const STrackContext& context, int32_t sampler, const SKeyBuffer& times, float timeMs, int32_t& key,
                   float& fraction);

} // namespace vantor::collada
