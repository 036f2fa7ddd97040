/*
 * Advances an animator's clock through a clip or an explicit range and reports each step to an
 * events manager. Clip selection only copies a clip's bounds into RangeStart and RangeEnd, so
 * update works on that pair and never looks at the clip table. The end mark keeps a stopped
 * controller from repeating its end callback, and setting the time or choosing a clip clears it.
 */
#include "vantor/collada/CTimelineController.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <strings.h>

#include <cmath>

namespace vantor::collada {

// Runs before update stores the new time, so a manager that asks the controller still reads the
// old CurrentTime.
void CTimelineController::tellEventsManager(float previousMs, float currentMs) {
    if (m_eventsManager != nullptr) {
        // The manager's callback may drop the animator and with it this controller's other holders.
        const Ptr<scene::IEventsManager> manager = m_eventsManager;
        manager->onTimeChanged(previousMs, currentMs, RangeStart, RangeEnd);
    }
}

void CTimelineController::callEndCallback() {
    if (EndCallback != nullptr) {
        EndCallback(this, EndCallbackData);
    }
}

void CTimelineController::update(float elapsedMs) {
    // The caller's reference may go in a callback; the controller finishes its step first.
    const Ptr<CTimelineController> self(this);
    // A step that leaves the range plays its rest in a second pass from the boundary it reached.
    for (int pass = 0; pass < 2; ++pass) {
        const float previous = CurrentTime;
        const float step = (m_carry + (pass == 0 ? elapsedMs : 0.0f)) * m_speed;
        m_carry = 0.0f;
        m_lastStepLength = std::fabs(step);
        const float target = previous + step;
        const bool forward = step >= 0.0f;
        // Landing exactly on a boundary does not leave the range; the next step beyond it does.
        const bool leaves = forward ? target > RangeEnd : target < RangeStart;
        const float boundaryLeft = forward ? RangeEnd : RangeStart;
        const float boundaryEntered = forward ? RangeStart : RangeEnd;

        if (!leaves) {
            tellEventsManager(previous, target);
            CurrentTime = target;
        } else if (m_looping) {
            const float length = RangeEnd - RangeStart;
            // Whole extra rounds are dropped, so one long step wraps once. With range 0..100, time
            // 90, speed 2 and 130 elapsed, the target is 350, the rest is fmod(250, 100) = 50 and
            // the carry is 25, which the second pass plays from 0 to 50. The zero check keeps fmod
            // from yielding NaN on an empty range.
            const float rest = length != 0.0f ? std::fmod(target - boundaryLeft, length) : 0.0f;
            // Back into elapsed time: positive in both directions.
            if (m_speed != 0.0f) {
                m_carry = rest / m_speed;
            }
            // A forward step from the boundary it re-enters passes the whole range first: the manager could not
            // tell it from no step.
            tellEventsManager(previous, forward && previous == boundaryEntered ? boundaryLeft : boundaryEntered);
            callEndCallback();
            CurrentTime = boundaryEntered;
        } else {
            if (m_speed != 0.0f) {
                // From 90 in 0..100, a step of 30 at speed 1 carries 20. The second pass uses it
                // if the end callback has turned looping on; otherwise it finds the end mark set
                // and drops it.
                m_carry = (step - (boundaryLeft - previous)) / m_speed;
            }
            tellEventsManager(previous, boundaryLeft);
            if (!m_endReached) {
                m_endReached = true;
                callEndCallback();
            } else {
                m_carry = 0.0f;
            }
            CurrentTime = boundaryLeft;
        }
        // Written as a negation so that a NaN carry also ends the loop.
        if (!(m_carry > 0.0f)) {
            break;
        }
    }
    m_carry = 0.0f;
}

// Makes the same strict boundary test as update, without moving the time or calling anyone.
bool CTimelineController::willLeaveRange(float elapsedMs) const {
    const float step = elapsedMs * m_speed;
    return step < 0.0f ? CurrentTime + step < RangeStart : CurrentTime + step > RangeEnd;
}

void CTimelineController::setTime(float timeMs) {
    CurrentTime = timeMs;
    m_endReached = false;
}

void CTimelineController::setCurrentClip(int32_t index) {
    m_currentClip = m_clips.empty() ? 0 : index;
    m_endReached = false;
    // Without clips both getters return the current range, so these assignments change nothing and
    // only the time rewinds.
    RangeStart = getClipStart(m_currentClip);
    RangeEnd = getClipEnd(m_currentClip);
    CurrentTime = RangeStart;
}

int32_t CTimelineController::setCurrentClip(const char* name) {
    const int32_t index = getClipIndex(name);
    if (index >= 0) {
        setCurrentClip(index);
    }
    return index;
}

int32_t CTimelineController::getClipIndex(const char* name) const {
    if (m_clips.empty()) {
        return 0;
    }
    for (int32_t i = 0; name != nullptr && i < m_clips.size(); ++i) {
        const char* clipName = m_clips[i].get(SAnimationClip::name);
        if (clipName != nullptr && strcasecmp(clipName, name) == 0) {
            return i;
        }
    }
    // A null name skips the search and ends here too, logged as empty text.
    os::Printer::logf(ELL_ERROR, "Unknown animation clip: %s", name != nullptr ? name : "");
    return -1;
}

int32_t CTimelineController::getClipCount() const {
    return m_clips.size();
}

float CTimelineController::getClipStart(int32_t index) const {
    return m_clips.empty() ? RangeStart : static_cast<float>(m_clips[index].get(SAnimationClip::start));
}

float CTimelineController::getClipEnd(int32_t index) const {
    return m_clips.empty() ? RangeEnd : static_cast<float>(m_clips[index].get(SAnimationClip::end));
}

float CTimelineController::getClipDuration(int32_t index) const {
    return getClipEnd(index) - getClipStart(index);
}

const char* CTimelineController::getClipName(int32_t index) const {
    const char* name = m_clips.empty() ? nullptr : m_clips[index].get(SAnimationClip::name);
    return name != nullptr ? name : "";
}

void CTimelineController::setRange(float start, float end, bool resetTime) {
    if (m_clips.empty()) {
        RangeStart = start;
        RangeEnd = end;
    }
    // The rewind also happens when clips exist and the given range was ignored; it then goes to
    // the current clip's start.
    if (resetTime) {
        setTime(RangeStart);
    }
}

void CTimelineController::setClips(const TResTableRef<SAnimationClip>& clips) {
    m_clips = clips;
    if (!m_clips.empty()) {
        setCurrentClip(0);
    } else {
        RangeStart = 0.0f;
        RangeEnd = 1.0f;
    }
}

} // namespace vantor::collada
