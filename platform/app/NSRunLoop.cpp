#include "platform/app/NSRunLoop.h"

#include "platform/app/NSTimer.h"
#include "platform/app/RunLoopClock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace platform::app {

std::atomic<NSRunLoop*> NSRunLoop::s_main{nullptr};

NSRunLoop& NSRunLoop::currentRunLoop() {
    thread_local std::unique_ptr<NSRunLoop> loop;
    if (!loop) {
        loop = std::make_unique<NSRunLoop>();
    }
    return *loop;
}

bool NSRunLoop::isMainThread() {
    const NSRunLoop* main = mainRunLoop();
    return main != nullptr && pthread_equal(main->m_thread, pthread_self());
}

namespace {

// The loops that exist: a loop leaves before it is destroyed, under the lock that performIfAlive holds. Made on
// first use and kept to the end: a loop may be made before this file's statics are, and go after them.
std::mutex& LiveLoopsLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::unordered_set<const NSRunLoop*>& LiveLoops() {
    static auto* loops = new std::unordered_set<const NSRunLoop*>;
    return *loops;
}

} // namespace

NSRunLoop::NSRunLoop() : m_thread(pthread_self()), m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    const std::lock_guard<std::mutex> hold(LiveLoopsLock());
    LiveLoops().insert(this);
}

bool NSRunLoop::performIfAlive(NSRunLoop* loop, std::function<void()> function) {
    const std::lock_guard<std::mutex> hold(LiveLoopsLock());
    return LiveLoops().count(loop) != 0 && loop->perform(std::move(function));
}

NSRunLoop::~NSRunLoop() {
    {
        const std::lock_guard<std::mutex> hold(LiveLoopsLock());
        LiveLoops().erase(this);
    }
    close();
    NSRunLoop* self = this;
    s_main.compare_exchange_strong(self, nullptr);
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

void NSRunLoop::addTimer(std::shared_ptr<NSTimer> timer) {
    if (!timer) {
        return;
    }
    timer->m_fireDate = RunLoopClock::now() + timer->m_interval;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_timers.push_back(std::move(timer));
    }
    wakeUp();
}

bool NSRunLoop::perform(std::function<void()> function) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_closed) {
            return false;
        }
        m_queue.push_back(std::move(function));
    }
    wakeUp();
    return true;
}

void NSRunLoop::wakeUp() {
    // One write stands for every wake-up until the loop drains it.
    if (m_wakeFd >= 0 && !m_wakePending.exchange(true, std::memory_order_acq_rel)) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(m_wakeFd, &one, sizeof one);
    }
}

void NSRunLoop::drainWakeUps(bool readable) {
    if (!m_wakePending.exchange(false, std::memory_order_acq_rel) && !readable) {
        return;
    }
    // One read takes the whole count of an eventfd.
    uint64_t count = 0;
    [[maybe_unused]] ssize_t drained = read(m_wakeFd, &count, sizeof count);
}

bool NSRunLoop::runQueuedFunctions() {
    Queue batch;
    batch.swap(m_spareBatch);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The queue goes on in the spare storage; nothing is allocated while both are large enough.
        batch.swap(m_queue);
    }
    // Functions queued while these run wait for the next pass.
    for (auto& function : batch) {
        function();
    }
    const bool ran = !batch.empty();
    batch.clear();
    if (batch.capacity() > m_spareBatch.capacity()) {
        batch.swap(m_spareBatch);
    }
    return ran;
}

bool NSRunLoop::fireDueTimers() {
    const double now = RunLoopClock::now();
    TimerList due;
    due.swap(m_spareDue);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::erase_if(m_timers, [](const auto& timer) { return !timer->isValid(); });
        for (const auto& timer : m_timers) {
            if (timer->m_fireDate <= now) {
                // In order of their dates; timers of one date in the order they were added.
                const auto later =
                    std::upper_bound(due.begin(), due.end(), timer->m_fireDate,
                                     [](double date, const auto& other) { return date < other->m_fireDate; });
                due.insert(later, timer);
            }
        }
    }
    bool fired = false;
    for (const auto& timer : due) {
        // An earlier callback may have invalidated this one.
        if (!timer->isValid()) {
            continue;
        }
        if (timer->m_repeats && timer->m_interval <= kFrameDriverInterval) {
            m_frameDriverFirings.fetch_add(1, std::memory_order_acq_rel);
        }
        timer->fire(now);
        fired = true;
    }
    due.clear();
    if (due.capacity() > m_spareDue.capacity()) {
        due.swap(m_spareDue);
    }
    return fired;
}

double NSRunLoop::nextTimerDate() const {
    std::lock_guard<std::mutex> hold(m_lock);
    double next = kDistantFuture;
    for (const auto& timer : m_timers) {
        if (timer->isValid()) {
            next = std::min(next, timer->m_fireDate);
        }
    }
    return next;
}

void NSRunLoop::waitUntil(double date) {
    bool readable = false;
    // A pending wake-up means work was handed over: no wait, and under virtual time no jump either.
    if (!m_wakePending.load(std::memory_order_acquire)) {
        if (RunLoopClock::isVirtual() && date != kDistantFuture) {
            if (RunLoopClock::followUntil(*this, date)) {
                // Another thread drives the clock: sleep until it reaches the date (the clock wakes
                // this loop) or something else wakes it.
                if (!m_wakePending.load(std::memory_order_acquire)) {
                    pollfd wake{m_wakeFd, POLLIN, 0};
                    readable = poll(&wake, 1, -1) > 0 && (wake.revents & POLLIN) != 0;
                }
                RunLoopClock::stopFollowing(*this);
            } else {
                RunLoopClock::advanceTo(date);
            }
        } else {
            int timeoutMs = -1;
            if (date != kDistantFuture) {
                const double waitMs = std::ceil((date - RunLoopClock::now()) * 1000.0);
                timeoutMs = waitMs <= 0.0 ? 0 : static_cast<int>(std::min<double>(waitMs, INT_MAX));
            }
            pollfd wake{m_wakeFd, POLLIN, 0};
            readable = poll(&wake, 1, timeoutMs) > 0 && (wake.revents & POLLIN) != 0;
        }
    }
    drainWakeUps(readable);
}

bool NSRunLoop::runOnce(double limitDate) {
    // Wake-ups are drained only after a wait: one that arrives while the caller checks its own state
    // before calling in must still end the next wait, or that state change would be slept through.
    bool ran = runQueuedFunctions();
    ran = fireDueTimers() || ran;
    if (ran) {
        return true;
    }
    const double until = std::min(nextTimerDate(), limitDate);
    if (until > RunLoopClock::now()) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_queue.empty()) {
                return false;
            }
        }
        waitUntil(until);
    }
    return false;
}

void NSRunLoop::runUntilDate(double date) {
    while (RunLoopClock::now() < date) {
        runOnce(date);
    }
    runOnce(date);
}

bool NSRunLoop::runQueuedFunctionsUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    // A wake-up is never lost (the counter keeps it until this thread drains it); the slice only
    // bounds the wait should the other side forget to wake the loop.
    constexpr int kSliceMs = 50;
    const bool bounded = timeoutSeconds != kDistantFuture;
    const Clock::time_point deadline =
        bounded ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(std::max(0.0, std::min(timeoutSeconds, 1.0e6))))
                : Clock::time_point::max();
    bool readable = false;
    for (;;) {
        drainWakeUps(readable);
        readable = false;
        if (condition()) {
            return true;
        }
        if (runQueuedFunctions()) {
            continue;
        }
        if (condition()) {
            return true;
        }
        int waitMs = kSliceMs;
        if (bounded) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return false;
            }
            waitMs = static_cast<int>(std::min<long long>(left, kSliceMs));
        }
        if (!m_wakePending.load(std::memory_order_acquire)) {
            pollfd wake{m_wakeFd, POLLIN, 0};
            readable = poll(&wake, 1, waitMs) > 0 && (wake.revents & POLLIN) != 0;
        }
    }
}

void NSRunLoop::close() {
    // Whoever waits for a queued function gets it run before the loop closes.
    for (;;) {
        Queue batch;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_queue.empty()) {
                m_closed = true;
                m_timers.clear();
                return;
            }
            batch.swap(m_queue);
        }
        for (auto& function : batch) {
            function();
        }
    }
}

void NSRunLoop::reopen() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_closed = false;
}

std::size_t NSRunLoop::timerCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<std::size_t>(
        std::count_if(m_timers.begin(), m_timers.end(), [](const auto& timer) { return timer->isValid(); }));
}

} // namespace platform::app
