#include "vantor/task/SEvent.h"

#include <chrono>

namespace vantor::task {

bool SEvent::wait(unsigned int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto signalled = [this] { return (m_flags & (EF_SET | EF_PENDING)) != 0; };
    if (!signalled()) {
        ++m_waiters;
        m_flags |= EF_WAITING;
        bool woken = true;
        if (timeoutMs == 0) {
            m_condition.wait(lock, signalled);
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            woken = m_condition.wait_until(lock, deadline, signalled);
        }
        if (--m_waiters == 0) {
            m_flags &= ~EF_WAITING;
        }
        if (!woken) {
            return false;
        }
    }
    // A pending signal is this waiter's to consume; a set event stays set.
    if ((m_flags & EF_SET) == 0) {
        m_flags &= ~EF_PENDING;
    }
    return true;
}

void SEvent::signal() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The signal is kept as pending whether or not somebody waits: the waiter it wakes consumes it, so
    // neither a spurious wake-up nor a second waiter can take it for a signal of its own.
    m_flags |= EF_PENDING;
    if (m_waiters > 0) {
        m_condition.notify_one();
    }
}

void SEvent::set() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flags |= EF_SET;
    m_condition.notify_all();
}

int SEvent::getFlags() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flags;
}

} // namespace vantor::task
