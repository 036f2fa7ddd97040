#include "vantor/os/Timer.h"

#include "bkf/Clock.h"

#include <atomic>

namespace vantor::os {

namespace {

struct TimerState {
    Timer::MicrosecondClock clock = bkf::GetMonotonicMicroseconds;
    uint64_t startRealTime = 0; // real time at the last re-anchoring, ms
    uint64_t lastRealTime = 0;  // real time at the last tick or re-anchoring, ms
    uint32_t staticTime = 0;    // virtual time at the last re-anchoring; the frozen time while stopped
    float speed = 1.0f;
    int32_t stopCount = 0; // stopped whenever not 0
};

TimerState g_timer;
// Textures are stamped with it on loader threads too.
std::atomic<uint32_t> g_frameCounter{0};

uint64_t nowMs() {
    return g_timer.clock() / 1000u;
}

void anchor(uint64_t now) {
    g_timer.startRealTime = now;
    g_timer.lastRealTime = now;
}

// Virtual milliseconds elapsed since the anchor. A wall clock set back yields 0 rather than a wrapped
// difference, and the conversion saturates instead of overflowing.
uint32_t scaledElapsed() {
    const uint64_t elapsed =
        g_timer.lastRealTime > g_timer.startRealTime ? g_timer.lastRealTime - g_timer.startRealTime : 0;
    const float scaled = static_cast<float>(elapsed) * g_timer.speed;
    if (!(scaled < 4294967296.0f)) {
        return scaled > 0.0f ? UINT32_MAX : 0;
    }
    return static_cast<uint32_t>(scaled);
}

} // namespace

void Timer::initTimer() {
    anchor(nowMs());
}

uint64_t Timer::getRealTime() {
    return nowMs();
}

uint64_t Timer::getMicroseconds() {
    return g_timer.clock();
}

uint32_t Timer::getTime() {
    if (isStopped()) {
        return g_timer.staticTime;
    }
    return g_timer.staticTime + scaledElapsed();
}

void Timer::setTime(uint32_t time) {
    anchor(nowMs());
    g_timer.staticTime = time;
}

void Timer::stopTimer() {
    if (!isStopped()) {
        g_timer.staticTime = getTime();
    }
    --g_timer.stopCount;
}

void Timer::startTimer() {
    if (++g_timer.stopCount == 0) {
        anchor(nowMs());
    }
}

void Timer::setSpeed(float speed) {
    const uint32_t now = getTime();
    anchor(nowMs());
    g_timer.staticTime = now;
    g_timer.speed = speed < 0.0f ? 0.0f : speed;
}

float Timer::getSpeed() {
    return g_timer.speed;
}

bool Timer::isStopped() {
    return g_timer.stopCount != 0;
}

void Timer::tick() {
    g_frameCounter.fetch_add(1, std::memory_order_relaxed);
    const uint64_t now = nowMs();
    if (now < g_timer.lastRealTime) {
        // A clock set back (only a test clock can be): no time passed, and the virtual time goes on
        // from where it is instead of falling back to the last anchor until the clock catches up.
        if (!isStopped()) {
            g_timer.staticTime = getTime();
        }
        anchor(now);
        return;
    }
    g_timer.lastRealTime = now;
}

uint32_t Timer::getFrameCounter() {
    return g_frameCounter.load(std::memory_order_relaxed);
}

void Timer::setClock(MicrosecondClock clock) {
    g_timer.clock = clock != nullptr ? clock : bkf::GetMonotonicMicroseconds;
}

void Timer::reset() {
    g_timer.staticTime = 0;
    g_timer.speed = 1.0f;
    g_timer.stopCount = 0;
    anchor(nowMs());
}

} // namespace vantor::os
