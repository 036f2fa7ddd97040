#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// The key selection every cinematic track shares (camera, position, rotation, scale). Keys are in file
// order; ties go to the earlier key. The next key is the one with the smallest time at or after the clock
// among keys below kNoKeyTime; the previous key the one with the greatest time at or before the clock
// among keys at 0 or later.
template <class Key> struct TCinematicKeyPair {
    const Key* previous = nullptr;
    const Key* next = nullptr;
    // The weight of next against previous, or, without a previous key, against the track's neutral value
    // at time 0.
    float fraction = 0.0f;
    bool HasValue() const { return previous != nullptr || next != nullptr; }
};

template <class Key> TCinematicKeyPair<Key> SelectCinematicKeys(const std::vector<Key>& keys, int32_t time) {
    constexpr int32_t kNoKeyTime = 99999;
    TCinematicKeyPair<Key> pair;
    for (const Key& key : keys) {
        if (key.time >= time && key.time < kNoKeyTime && (pair.next == nullptr || key.time < pair.next->time)) {
            pair.next = &key;
        }
        if (key.time <= time && key.time >= 0 && (pair.previous == nullptr || key.time > pair.previous->time)) {
            pair.previous = &key;
        }
    }
    if (pair.next == nullptr) {
        pair.fraction = 0.0f;
    } else if (pair.previous == nullptr) {
        // From the neutral value at 0; a next key at 0 gives its own value (no division by zero).
        const int32_t nextTime = pair.next->time;
        pair.fraction =
            nextTime <= 0 ? 1.0f : static_cast<float>(std::clamp(time, 0, nextTime)) / static_cast<float>(nextTime);
    } else if (pair.previous->time == pair.next->time) {
        pair.fraction = 0.0f;
    } else {
        const int32_t from = pair.previous->time;
        const int32_t to = pair.next->time;
        pair.fraction = static_cast<float>(std::clamp(time, from, to) - from) / static_cast<float>(to - from);
    }
    return pair;
}
