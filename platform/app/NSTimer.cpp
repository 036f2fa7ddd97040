/*
 * Creates timers and works out their firing dates: a scheduled timer goes onto the calling
 * thread's run loop, and each firing settles the timer's next state before it runs the callback.
 */
#include "platform/app/NSTimer.h"

#include "platform/app/NSRunLoop.h"

#include <cmath>

namespace platform::app {

NSTimer::NSTimer(double interval, bool repeats, Callback callback)
    : m_interval(interval > 0.0 ? interval : kMinimumInterval), m_repeats(repeats), m_callback(std::move(callback)) {}

std::shared_ptr<NSTimer> NSTimer::timer(double interval, bool repeats, Callback callback) {
    return std::make_shared<NSTimer>(interval, repeats, std::move(callback));
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimer(double interval, bool repeats, Callback callback) {
    auto created = timer(interval, repeats, std::move(callback));
    NSRunLoop::currentRunLoop().addTimer(created);
    return created;
}

void NSTimer::fire(double now) {
    if (!m_repeats) {
        invalidate();
    } else {
        double next = m_fireDate + m_interval;
        // Skips missed dates but stays on the grid: with date 1.0, interval 0.5 and now 2.2, next
        // is 1.5, the floor gives 2, and the new date is 2.5.
        if (next <= now) {
            next += m_interval * std::floor((now - next) / m_interval + 1.0);
        }
        m_fireDate = next;
    }
    if (m_callback) {
        m_callback(*this);
    }
}

} // namespace platform::app
