#pragma once

#include <functional>
#include <memory>

namespace platform::app {

class NSRunLoop;
class NSTimer;

// Calls its target once every frameInterval refreshes of a 60 Hz display. Here the refreshes are the
// run-loop clock: the link is a repeating run-loop timer of frameInterval / 60 s, fired by the run
// loop it is added to.
class CADisplayLink {
public:
    static constexpr double kRefreshRate = 60.0;

    using Target = std::function<void(CADisplayLink&)>;

    static std::unique_ptr<CADisplayLink> displayLinkWithTarget(Target target);

    explicit CADisplayLink(Target target) : m_target(std::move(target)) {}
    ~CADisplayLink();
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    // Values below 1 are ignored. Takes effect when the link is next added to a run loop.
    void setFrameInterval(int interval);
    int frameInterval() const { return m_frameInterval; }
    void addToRunLoop(NSRunLoop& loop);
    // Stops the link for good.
    void invalidate();
    bool isValid() const;

private:
    Target m_target;
    int m_frameInterval = 1;
    std::shared_ptr<NSTimer> m_timer;
};

} // namespace platform::app
