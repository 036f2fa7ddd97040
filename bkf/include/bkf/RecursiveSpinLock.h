#pragma once

#include "bkf/SpinLock.h"

#include <pthread.h>

#include <atomic>

namespace bkf {

// A spin lock that the thread holding it may take again: an owner and a depth over a SpinLock.
class RecursiveSpinLock {
public:
    RecursiveSpinLock() = default;
    RecursiveSpinLock(const RecursiveSpinLock&) = delete;
    RecursiveSpinLock& operator=(const RecursiveSpinLock&) = delete;

    void Lock() {
        const pthread_t self = pthread_self();
        // Only the holder ever finds itself as the owner, so the depth is its own to change.
        if (pthread_equal(m_owner.load(std::memory_order_acquire), self)) {
            ++m_depth;
            return;
        }
        m_lock.Lock();
        m_owner.store(self, std::memory_order_release);
        m_depth = 1;
    }
    void Unlock() {
        if (--m_depth == 0) {
            m_owner.store(pthread_t{}, std::memory_order_release);
            m_lock.Unlock();
        }
    }

private:
    std::atomic<pthread_t> m_owner{};
    int m_depth = 0;
    SpinLock m_lock;
};

} // namespace bkf
