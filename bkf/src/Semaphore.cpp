/*
 * Counts free units up to m_maximum; Signal returns -1 instead of going past it, and Wait blocks
 * while none is left.
 */
#include "bkf/Semaphore.h"

namespace bkf {

Semaphore::Semaphore(int initialCount, int maximumCount) : m_count(initialCount), m_maximum(maximumCount) {
    m_lock.Init(0);
    m_available.Init(&m_lock);
}

int Semaphore::Signal() {
    m_lock.Lock();
    if (m_count >= m_maximum) {
        m_lock.Unlock();
        return -1;
    }
    ++m_count;
    m_available.Signal();
    m_lock.Unlock();
    return 0;
}

int Semaphore::Wait() {
    m_lock.Lock();
    // Another waiter may take the unit first, so the count is checked again.
    while (m_count == 0) {
        m_available.Wait(0);
    }
    --m_count;
    m_lock.Unlock();
    return 0;
}

} // namespace bkf
