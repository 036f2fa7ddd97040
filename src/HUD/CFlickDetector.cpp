#include "HUD/CFlickDetector.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "GameThread/GameTime.h"
#include "HUD/ControlEvents.h"

#include <algorithm>

namespace {

constexpr int32_t kFlickRise = 100;
constexpr int32_t kFlickTimeMs = 150;
// The flick ends when the finger comes back this far (or less) above the press point.
constexpr int32_t kDisarmDragY = -52;
// A rise counted from a point lower than this above the press point must be longer by the difference.
constexpr int32_t kRiseStartY = -53;

} // namespace

void CFlickDetector::OnDrag(int32_t dragY) {
    if (m_armed != 0) {
        if (dragY >= kDisarmDragY) {
            PostControlEvent(EvGeneric(EVENT_STICK_TOUCH_2));
            m_armed = 0;
        }
        return;
    }
    if (dragY >= 0) {
        m_samples.clear();
        return;
    }
    const int32_t now = GetTimeMs();
    const int32_t rise = m_lastDragY - dragY;
    if (m_samples.size() >= kMaxSamples) {
        m_samples.erase(m_samples.begin());
    }
    m_samples.push_back({now - m_lastSampleTime, rise, dragY});
    if (rise < 0) {
        m_samples.clear();
    }
    int32_t rises = 0;
    int32_t durations = 0;
    for (size_t k = m_samples.size(); k-- > 0;) {
        rises += m_samples[k].rise;
        durations += m_samples[k].duration;
        if (rises <= kFlickRise + std::max(0, m_samples[k].dragY - kRiseStartY)) {
            continue;
        }
        if (durations < kFlickTimeMs) {
            PostControlEvent(EvGeneric(EVENT_STICK_TOUCH_1));
            m_armed = 1;
            m_samples.clear();
        } else {
            // Too slow: the samples up to this one can only make slower flicks.
            m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        }
        break;
    }
    m_lastSampleTime = now;
    m_lastDragY = dragY;
}

void CFlickDetector::OnRelease() {
    if (m_armed != 0) {
        PostControlEvent(EvGeneric(EVENT_STICK_TOUCH_2));
        m_armed = 0;
    }
}
