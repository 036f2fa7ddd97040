#include "vantor/collada/CTimelineController.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <strings.h>

#include <cmath>

namespace vantor::collada {

void CTimelineController::tellEventsManager(float previousMs, float currentMs) {
    if (m_eventsManager != nullptr) {
        // The manager's callback may drop the animator and with it this controller's other holders.
        const Ptr<scene::IEventsManager> manager = m_eventsManager;
        manager->onTimeChanged(previousMs, currentMs, m_start, m_end);
    }
}

void CTimelineController::callEndCallback() {
    if (m_endCallback != nullptr) {
        m_endCallback(this, m_endCallbackData);
    }
}

void CTimelineController::update(float elapsedMs) {
    // The caller's reference may go in a callback; the controller finishes its step first.
    const Ptr<CTimelineController> self(this);
    // A step that leaves the range plays its rest in a second pass from the boundary it reached.
    for (int pass = 0; pass < 2; ++pass) {
        const float previous = m_time;
        const float step = (m_carry + (pass == 0 ? elapsedMs : 0.0f)) * m_speed;
        m_carry = 0.0f;
        m_lastStepLength = std::fabs(step);
        const float target = previous + step;
        const bool forward = step >= 0.0f;
        const bool leaves = forward ? target > m_end : target < m_start;
        const float boundaryLeft = forward ? m_end : m_start;
        const float boundaryEntered = forward ? m_start : m_end;

        if (!leaves) {
            tellEventsManager(previous, target);
            m_time = target;
        } else if (m_looping) {
            const float length = m_end - m_start;
            const float rest = length != 0.0f ? std::fmod(target - boundaryLeft, length) : 0.0f;
            // Back into elapsed time: positive in both directions.
            if (m_speed != 0.0f) {
                m_carry = rest / m_speed;
            }
            // A forward step from the boundary it re-enters passes the whole range first: the manager could not
            // tell it from no step.
            tellEventsManager(previous, forward && previous == boundaryEntered ? boundaryLeft : boundaryEntered);
            callEndCallback();
            m_time = boundaryEntered;
        } else {
            if (m_speed != 0.0f) {
                m_carry = (step - (boundaryLeft - previous)) / m_speed;
            }
            tellEventsManager(previous, boundaryLeft);
            if (!m_endReached) {
                m_endReached = true;
                callEndCallback();
            } else {
                m_carry = 0.0f;
            }
            m_time = boundaryLeft;
        }
        if (!(m_carry > 0.0f)) {
            break;
        }
    }
    m_carry = 0.0f;
}

bool CTimelineController::willLeaveRange(float elapsedMs) const {
    const float step = elapsedMs * m_speed;
    return step < 0.0f ? m_time + step < m_start : m_time + step > m_end;
}

void CTimelineController::setTime(float timeMs) {
    m_time = timeMs;
    m_endReached = false;
}

void CTimelineController::setClip(int32_t index) {
    m_currentClip = m_clips.empty() ? 0 : index;
    m_endReached = false;
    m_start = getClipStart(m_currentClip);
    m_end = getClipEnd(m_currentClip);
    m_time = m_start;
}

int32_t CTimelineController::setClipByName(const char* name) {
    const int32_t index = findClip(name);
    if (index >= 0) {
        setClip(index);
    }
    return index;
}

int32_t CTimelineController::findClip(const char* name) const {
    if (m_clips.empty()) {
        return 0;
    }
    for (int32_t i = 0; name != nullptr && i < m_clips.size(); ++i) {
        const char* clipName = m_clips[i].get(SAnimationClip::name);
        if (clipName != nullptr && strcasecmp(clipName, name) == 0) {
            return i;
        }
    }
    os::Printer::logf(ELL_ERROR, "Unknown animation clip: %s", name != nullptr ? name : "");
    return -1;
}

int32_t CTimelineController::getClipCount() const {
    return m_clips.size();
}

float CTimelineController::getClipStart(int32_t index) const {
    return m_clips.empty() ? m_start : static_cast<float>(m_clips[index].get(SAnimationClip::start));
}

float CTimelineController::getClipEnd(int32_t index) const {
    return m_clips.empty() ? m_end : static_cast<float>(m_clips[index].get(SAnimationClip::end));
}

float CTimelineController::getClipLength(int32_t index) const {
    return getClipEnd(index) - getClipStart(index);
}

const char* CTimelineController::getClipName(int32_t index) const {
    const char* name = m_clips.empty() ? nullptr : m_clips[index].get(SAnimationClip::name);
    return name != nullptr ? name : "";
}

void CTimelineController::setRange(float start, float end, bool resetTime) {
    if (m_clips.empty()) {
        m_start = start;
        m_end = end;
    }
    if (resetTime) {
        setTime(m_start);
    }
}

void CTimelineController::setClips(const TResTableRef<SAnimationClip>& clips) {
    m_clips = clips;
    if (!m_clips.empty()) {
        setClip(0);
    } else {
        m_start = 0.0f;
        m_end = 1.0f;
    }
}

} // namespace vantor::collada
