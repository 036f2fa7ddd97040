#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace platform::app {

// A one-shot or repeating timer fired by the run loop it is scheduled on. A repeating timer keeps
// its schedule: a late firing does not shift later ones, and missed firings are skipped, not queued.
class NSTimer {
public:
    using Callback = std::function<void(NSTimer&)>;

    // Intervals at or below 0 become 0.1 ms, as on the platform.
    static constexpr double kMinimumInterval = 0.0001;

    // A timer on the calling thread's run loop whose first firing is one interval from now.
    static std::shared_ptr<NSTimer> scheduledTimer(double interval, bool repeats, Callback callback);
    // A timer that fires only once added to a run loop (NSRunLoop::addTimer).
    static std::shared_ptr<NSTimer> timer(double interval, bool repeats, Callback callback);

    NSTimer(double interval, bool repeats, Callback callback);
    NSTimer(const NSTimer&) = delete;
    NSTimer& operator=(const NSTimer&) = delete;

    // Stops the timer for good; safe from any thread and from inside its own callback.
    void invalidate() { m_valid.store(false, std::memory_order_release); }
    bool isValid() const { return m_valid.load(std::memory_order_acquire); }
    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    // The date of the next firing on the run-loop clock (read it on the timer's run-loop thread).
    double fireDate() const { return m_fireDate; }

private:
    friend class NSRunLoop;

    // Runs the callback and computes the next firing; a one-shot timer becomes invalid.
    void fire(double now);

    double m_interval;
    bool m_repeats;
    Callback m_callback;
    double m_fireDate = 0.0;
    std::atomic<bool> m_valid{true};
};

} // namespace platform::app
