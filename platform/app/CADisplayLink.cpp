/*
 * Drives a display link's target from a repeating run-loop timer whose period is fixed when the
 * link is added.
 */
#include "platform/app/CADisplayLink.h"

#include "platform/app/NSRunLoop.h"
#include "platform/app/NSTimer.h"

namespace platform::app {

std::unique_ptr<CADisplayLink> CADisplayLink::displayLinkWithTarget(Target target) {
    return std::make_unique<CADisplayLink>(std::move(target));
}

CADisplayLink::~CADisplayLink() {
    // The timer's callback holds a bare pointer to this link, so the timer must stop before the
    // link goes.
    invalidate();
}

void CADisplayLink::setFrameInterval(int interval) {
    if (interval >= 1) {
        m_frameInterval = interval;
    }
}

void CADisplayLink::addToRunLoop(NSRunLoop& loop) {
    // Adding again replaces the old timer, so two never call the target; an interval of 2 gives 2
    // / 60 s.
    invalidate();
    m_timer = NSTimer::timer(static_cast<double>(m_frameInterval) / kRefreshRate, true,
                             [this](NSTimer&) { m_target(*this); });
    loop.addTimer(m_timer);
}

void CADisplayLink::invalidate() {
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

bool CADisplayLink::isValid() const {
    return m_timer && m_timer->isValid();
}

} // namespace platform::app
