/*
 * Turns an animation's time steps into callbacks for the named events passed on the way. The
 * constructor unpacks the track into key times and a flat name list; each step then converts times
 * to key indices and fires the keys between them. The searches stop at the first later key, so
 * they rely on key times in ascending order. Stepping also remembers the last key reached, so that
 * a key on the border of two steps is reported once.
 */
#include "vantor/collada/CAnimationEventsManager.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstring>

namespace vantor::collada {

namespace {

// Bytes of one stored key time of the encoding; 0 for an unknown one.
uint32_t eventKeyTimeBytes(int32_t encoding) {
    switch (encoding) {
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

const char* eventTrackFileName(const CColladaDatabase& library) {
    // A null name would be undefined behaviour for the %s of the log calls.
    const char* name = library.getFileName();
    return name != nullptr ? name : "";
}

} // namespace

CAnimationEventsManager::CAnimationEventsManager(const CColladaDatabase& library, const TResRef<SEventTrack>& track,
                                                 Callback callback, void* userData)
    : m_callback(callback), m_userData(userData), m_library(library) {
    readTrack(track);
}

void CAnimationEventsManager::readTrack(const TResRef<SEventTrack>& track) {
    // One more start than there are keys, so key k's names always end at start k + 1. Keys with 2,
    // 0 and 1 names give 0, 2, 2, 3.
    m_nameStarts.push_back(0);
    m_timeEncoding = track.get(SEventTrack::timeEncoding);
    const uint32_t timeBytes = eventKeyTimeBytes(m_timeEncoding);
    const TResTableRef<SEventKey> keys = track.get(SEventTrack::keys);
    const int32_t timeCount = track.get(SEventTrack::timeCount);
    if (timeBytes == 0 || timeCount <= 0) {
        return;
    }
    if (timeCount != keys.size()) {
        os::Printer::logf(ELL_WARNING, "event track of %s: %d key times for %d keys", eventTrackFileName(m_library),
                          timeCount, keys.size());
    }
    // Only keys with both a time and an entry count: 5 times for 3 keys give 3.
    const int32_t count = std::min(timeCount, keys.size());
    const TResRef<SRawData> times = track.get(SEventTrack::times);
    const uint8_t* timeData = times.bytes();
    // The product is taken in 64 bits: 4 bytes times 1073741824 keys would wrap to 0 in 32 bits
    // and pass the check.
    if (count <= 0 || timeData == nullptr || uint64_t{timeBytes} * static_cast<uint64_t>(count) > times.bytesLeft()) {
        if (count > 0) {
            os::Printer::logf(ELL_WARNING, "event track of %s: key times run past their data",
                              eventTrackFileName(m_library));
        }
        return;
    }
    m_keyTimes.reserve(static_cast<std::size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t* stored = timeData + static_cast<std::size_t>(k) * timeBytes;
        switch (m_timeEncoding) {
        case kFrameTimes8:
            m_keyTimes.push_back(stored[0]);
            break;
        case kFrameTimes16:
            m_keyTimes.push_back(decodeLittleEndian<uint16_t>(stored));
            break;
        default:
            m_keyTimes.push_back(decodeLittleEndian<int32_t>(stored));
            break;
        }
        // A name that is not a terminated text inside the file is left out.
        const TResTableRef<SStringEntry> names = keys[k].get(SEventKey::names);
        for (int32_t n = 0; n < names.size(); ++n) {
            if (const char* name = names[n].get(SStringEntry::text)) {
                m_names.push_back(name);
            }
        }
        // Pushed even when the key has no usable name, so times and name starts stay in step.
        m_nameStarts.push_back(static_cast<uint32_t>(m_names.size()));
    }
}

void CAnimationEventsManager::defaultCallback(const SAnimationEvent* event, void* /*userData*/) {
    os::Printer::log("Warning - Event not handled : See collada::CSceneNodeAnimator::setEventsCallback",
                     ELL_INFORMATION);
    os::Printer::log(event != nullptr && event->name != nullptr ? event->name : "", ELL_INFORMATION);
}

float CAnimationEventsManager::getKeyTimeMs(int32_t key) const {
    const auto stored = static_cast<float>(m_keyTimes[static_cast<std::size_t>(key)]);
    return hasFrameKeys() ? stored * kMsPerFrame : stored;
}

int32_t CAnimationEventsManager::findKeyAtOrBefore(float timeMs) const {
    // Frame keys compare frame numbers with the time in frames.
    const float time = hasFrameKeys() ? timeMs / kMsPerFrame : timeMs;
    int32_t key = 0;
    const auto count = static_cast<int32_t>(m_keyTimes.size());
    // A linear scan to the first key later than the time. With frame keys 0, 10 and 20, 500 ms is
    // frame 15, the scan stops at index 2 and the answer is 1.
    while (key < count && !(static_cast<float>(m_keyTimes[static_cast<std::size_t>(key)]) > time)) {
        ++key;
    }
    return key - 1;
}

void CAnimationEventsManager::fireKeyRange(int32_t first, int32_t last, float timeMs) {
    const int32_t end = std::min(last, getKeyCount() - 1);
    // The callback is tested again before every event because a callback may clear it through
    // setCallback, which ends the reporting at once. A first key above the last reports nothing.
    for (int32_t key = std::max(first, 0); key <= end && m_callback != nullptr; ++key) {
        const float delay = timeMs - getKeyTimeMs(key);
        for (uint32_t n = m_nameStarts[static_cast<std::size_t>(key)];
             n < m_nameStarts[static_cast<std::size_t>(key) + 1] && m_callback != nullptr; ++n) {
            // The event lives on the stack for one call; a callback that wants to keep it must
            // copy it.
            const SAnimationEvent event{delay, m_names[n]};
            m_callback(&event, m_userData);
        }
    }
}

void CAnimationEventsManager::fireEvents(float fromMs, float toMs) {
    if (m_callback == nullptr) {
        return;
    }
    // Taking a reference requires that a counted pointer already holds the manager. With a count
    // of 0, releasing this one would destroy it.
    const Ptr<CAnimationEventsManager> self(this);
    // Excludes a key at fromMs and includes one at toMs. With keys at 0, 100 and 200 ms, going
    // from 0 to 100 reports only the second, with delay 0. The last fired key is not changed.
    fireKeyRange(findKeyAtOrBefore(fromMs) + 1, findKeyAtOrBefore(toMs), toMs);
}

void CAnimationEventsManager::onTimeChanged(float previousMs, float currentMs, float startMs, float endMs) {
    if (previousMs == currentMs || m_callback == nullptr) {
        return;
    }
    const Ptr<CAnimationEventsManager> self(this);
    // Looking from 1 ms earlier includes a key lying exactly on the previous time, such as one at
    // 0 when playback starts there. With keys at 0 and 100 ms, a step from 0 to 100 reports both;
    // the next step finds the second key again, and the check below skips it.
    int32_t first = findKeyAtOrBefore(previousMs - 1.0f) + 1;
    // The previous step ended on this key and reported it.
    if (m_lastFiredKey == first) {
        ++first;
    }
    const int32_t last = findKeyAtOrBefore(currentMs);
    // In a range of 0 to 1000 ms, a step from 950 to 30 reports a key at 980 with delay 1000 + 30
    // - 980 = 50.
    if (previousMs > currentMs) {
        // Wrapped: the keys up to the range's end, their delays counted on through the wrap, then the keys from
        // the range's start.
        fireKeyRange(first, findKeyAtOrBefore(endMs), endMs + (currentMs - startMs));
        first = findKeyAtOrBefore(startMs - 1.0f) + 1;
    }
    fireKeyRange(first, last, currentMs);
    // Set even when the step reported nothing; -1 when the current time lies before the first key.
    m_lastFiredKey = last;
}

int32_t CAnimationEventsManager::findEventTime(const char* name) const {
    if (!hasKnownEncoding()) {
        return 0;
    }
    // Stays -1 when no key has the name. The search runs on after a match, so the last key with
    // the name wins.
    int32_t time = -1;
    for (int32_t key = 0; key < getKeyCount(); ++key) {
        for (uint32_t n = m_nameStarts[static_cast<std::size_t>(key)];
             n < m_nameStarts[static_cast<std::size_t>(key) + 1]; ++n) {
            if (name != nullptr && std::strcmp(m_names[n], name) == 0) {
                // Frame times lose their fraction, so frame 10 gives 333; millisecond times are
                // answered as stored, without a detour through float.
                time = hasFrameKeys() ? static_cast<int32_t>(getKeyTimeMs(key))
                                      : m_keyTimes[static_cast<std::size_t>(key)];
            }
        }
    }
    return time;
}

} // namespace vantor::collada
