#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::app {

class NSTimer;

// A thread's run loop: it runs functions handed to it from any thread and fires its timers.
// Each thread has its own, made on first use; the application's main thread owns the main one.
// A steady pass allocates nothing: the queue, the batch being run and the list of due timers keep
// their storage from pass to pass. Under virtual time a pass with nothing to do makes no system call.
class NSRunLoop {
public:
    static constexpr double kDistantFuture = std::numeric_limits<double>::infinity();
    // Repeating timers at least this fast drive frames; the application counts their firings.
    static constexpr double kFrameDriverInterval = 1.0 / 30.0;

    static NSRunLoop& currentRunLoop();
    // The main thread's run loop, or null before an application (or a test) named one.
    static NSRunLoop* mainRunLoop() { return s_main.load(std::memory_order_acquire); }
    static void setMainRunLoop(NSRunLoop* loop) { s_main.store(loop, std::memory_order_release); }
    static bool isMainThread();

    NSRunLoop();
    ~NSRunLoop();
    NSRunLoop(const NSRunLoop&) = delete;
    NSRunLoop& operator=(const NSRunLoop&) = delete;

    // Safe from any thread.
    void addTimer(std::shared_ptr<NSTimer> timer);
    // Queues a function for the loop's next pass; false (nothing queued) once the loop is closed.
    bool perform(std::function<void()> function);
    // perform on a loop that may be gone: a loop is destroyed with its thread, so another thread that kept its
    // address asks here, and false tells it the loop no longer exists (or is closed).
    static bool performIfAlive(NSRunLoop* loop, std::function<void()> function);
    // Ends a wait of the loop early; safe in a signal handler.
    void wakeUp();

    // One pass: runs the queued functions, then fires the timers that are due. When neither ran,
    // waits until the next timer, a queued function, a wake-up or limitDate, whichever comes first
    // (under virtual time the clock jumps instead of waiting, unless another thread drives it: see
    // RunLoopClock). True when anything ran.
    bool runOnce(double limitDate = kDistantFuture);
    // Passes until the clock reaches the date.
    void runUntilDate(double date);
    // On the loop's own thread, while it waits for something another thread holds: runs the functions
    // queued for the loop (timers do not fire) until the condition holds or the time-out (real seconds)
    // passes. Whoever makes the condition true calls wakeUp. True when the condition held.
    bool runQueuedFunctionsUntil(const std::function<bool()>& condition, double timeoutSeconds = kDistantFuture);
    // Runs what is still queued and refuses further functions; called when the loop's thread ends it.
    void close();
    // Accepts functions again after close (a new application on the same thread).
    void reopen();

    std::size_t timerCount() const;
    uint64_t frameDriverFirings() const { return m_frameDriverFirings.load(std::memory_order_acquire); }
    pthread_t thread() const { return m_thread; }

private:
    using Queue = std::vector<std::function<void()>>;
    using TimerList = std::vector<std::shared_ptr<NSTimer>>;

    bool runQueuedFunctions();
    bool fireDueTimers();
    double nextTimerDate() const;
    void waitUntil(double date);
    // Empties the wake-up descriptor when a wake-up is pending or a wait found it readable; a pass
    // that was not woken makes no system call here.
    void drainWakeUps(bool readable);

    static std::atomic<NSRunLoop*> s_main;

    pthread_t m_thread;
    int m_wakeFd;
    // Set by wakeUp before it writes the descriptor, cleared when the descriptor is drained: the loop
    // learns of a wake-up without asking the kernel, and wake-ups that come while one is pending
    // write nothing.
    std::atomic<bool> m_wakePending{false};
    mutable std::mutex m_lock; // guards the queue, the timer list and the closed flag
    Queue m_queue;
    TimerList m_timers;
    bool m_closed = false;
    // Storage lent to the pass under way (loop thread only). A pass run from inside a queued function
    // or a timer finds them empty and makes its own.
    Queue m_spareBatch;
    TimerList m_spareDue;
    std::atomic<uint64_t> m_frameDriverFirings{0};
};

} // namespace platform::app
