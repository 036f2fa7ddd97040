/*
 * Turns spans of clip time into ranges of key indices and passes the events of those keys to the
 * callback. getKeyAtOrBefore maps a time to an index, and both firing methods build inclusive
 * index ranges from it for fireKeyRange. The looped firing also remembers the last key it reached,
 * which helps decide where the next looped call starts.
 */
#include "vantor/scene/CKeyedEventsManager.h"

#include <algorithm>
#include <cstring>

namespace vantor::scene {

float SKeyedEventTable::getKeyTimeMs(uint32_t key) const {
    switch (keyType) {
    case EKT_FRAME_8:
        return static_cast<const uint8_t*>(keyTimes)[key] * kMsPerFrame;
    case EKT_FRAME_16:
        return static_cast<const uint16_t*>(keyTimes)[key] * kMsPerFrame;
    case EKT_MS_32:
        return static_cast<float>(static_cast<const int32_t*>(keyTimes)[key]);
    default:
        return 0.0f;
    }
}

// Counts the keys up to the time and subtracts one, stopping at the first later key, so the times
// must ascend. Frame keys 0, 10 and 20 at 400 ms, which is frame 12, give index 1.
int32_t SKeyedEventTable::getKeyAtOrBefore(float timeMs) const {
    if (!hasKnownKeyType()) {
        return 0;
    }
    // Frame keys compare frame numbers with the time in frames.
    const float time = hasFrameKeys() ? timeMs / kMsPerFrame : timeMs;
    uint32_t key = 0;
    while (key < keyCount) {
        const float keyTime = keyType == EKT_FRAME_8 ? static_cast<const uint8_t*>(keyTimes)[key]
                              : keyType == EKT_FRAME_16
                                  ? static_cast<const uint16_t*>(keyTimes)[key]
                                  : static_cast<float>(static_cast<const int32_t*>(keyTimes)[key]);
        if (keyTime > time) {
            break;
        }
        ++key;
    }
    return static_cast<int32_t>(key) - 1;
}

void CKeyedEventsManager::fireKeyRange(int32_t first, int32_t last, float timeMs) {
    if (m_callback == nullptr || m_table == nullptr || !m_table->hasKnownKeyType()) {
        return;
    }
    // The signed count turns an empty table into end -1, so the loop does not run.
    const int32_t end = std::min(last, static_cast<int32_t>(m_table->keyCount) - 1);
    for (int32_t key = std::max(first, 0); key <= end; ++key) {
        const SKeyEvents& events = m_table->keyEvents[key];
        const float elapsed = timeMs - m_table->getKeyTimeMs(static_cast<uint32_t>(key));
        for (uint32_t e = 0; e < events.count; ++e) {
            m_callback(SKeyedEvent{elapsed, events.names[e]}, m_userData);
        }
    }
}

void CKeyedEventsManager::fireEventsBetween(float from, float to) {
    if (m_callback == nullptr || m_table == nullptr) {
        return;
    }
    // A callback may drop the last outside reference.
    const Ptr<CKeyedEventsManager> self(this);
    // Excludes a key at from and includes one at to: with keys at 0, 100 and 200 ms, the span 100
    // to 200 fires index 2 alone.
    fireKeyRange(m_table->getKeyAtOrBefore(from) + 1, m_table->getKeyAtOrBefore(to), to);
}

void CKeyedEventsManager::fireEventsLooped(float from, float to, float loopStart, float loopEnd) {
    if (from == to || m_callback == nullptr || m_table == nullptr) {
        return;
    }
    const Ptr<CKeyedEventsManager> self(this);
    // Looking 1 ms back lets a key exactly at from fire, unless the previous call already fired
    // it.
    int32_t first = m_table->getKeyAtOrBefore(from - 1.0f);
    // The key at the previous call's end was fired then.
    first += m_lastFiredKey == first + 1 ? 2 : 1;
    const int32_t last = m_table->getKeyAtOrBefore(to);
    if (from > to) {
        // After a wrap the tail is timed as if the clip had run on: in a loop of 0 to 1000 ms,
        // going from 900 to 50 gives 1050, so a key at 950 reports 100 ms.
        fireKeyRange(first, m_table->getKeyAtOrBefore(loopEnd), loopEnd + (to - loopStart));
        // The step back includes a key exactly at loopStart.
        fireKeyRange(m_table->getKeyAtOrBefore(loopStart - 1.0f) + 1, last, to);
    } else {
        fireKeyRange(first, last, to);
    }
    m_lastFiredKey = last;
}

int32_t CKeyedEventsManager::getEventTime(const char* name) const {
    if (m_table == nullptr || !m_table->hasKnownKeyType()) {
        return 0;
    }
    int32_t time = -1;
    for (uint32_t key = 0; key < m_table->keyCount; ++key) {
        const SKeyEvents& events = m_table->keyEvents[key];
        for (uint32_t e = 0; e < events.count; ++e) {
            if (name != nullptr && std::strcmp(events.names[e], name) == 0) {
                // There is no early exit, so the last key that carries the name decides the time.
                time = static_cast<int32_t>(m_table->getKeyTimeMs(key));
            }
        }
    }
    return time;
}

} // namespace vantor::scene
