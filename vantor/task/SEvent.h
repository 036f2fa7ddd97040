#pragma once

#include <condition_variable>
#include <mutex>

namespace vantor::task {

// A mutex and a condition with three flags. A signal wakes one waiter, or, when nobody waits, stays
// pending until the next wait consumes it, so a wake-up that comes early is never lost. Setting the
// event makes every wait, present and future, return at once.
struct SEvent {
    enum E_FLAG : int { EF_SET = 1, EF_WAITING = 2, EF_PENDING = 4 };

    // Waits for a signal; timeoutMs 0 waits without limit. True when signalled (at once when set or a
    // signal is pending), false when the time ran out; a timed-out wait leaves a pending signal alone.
    bool wait(unsigned int timeoutMs);
    // Wakes one waiter, or marks a signal pending when nobody waits.
    void signal();
    // Sets the event for good and wakes every waiter.
    void set();
    // As set, running whileLocked first inside the event's critical section: a thread that later locks
    // the event knows the setter is done with it.
    template <class Action> void setAfter(Action whileLocked) {
        std::lock_guard<std::mutex> lock(m_mutex);
        whileLocked();
        m_flags |= EF_SET;
        m_condition.notify_all();
    }

    int getFlags() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    int m_flags = 0;
    int m_waiters = 0; // threads blocked in wait; EF_WAITING while there are any
};

} // namespace vantor::task
