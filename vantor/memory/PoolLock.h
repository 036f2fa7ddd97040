#pragma once

#include "bkf/Backoff.h"

#include <atomic>

namespace vantor::memory {

// The lock of one memory pool. The uncontended path is one atomic exchange to lock and a plain release
// store to unlock: a pthread mutex costs a second atomic operation and calls into the C library.
// A waiter reads until the lock looks free and backs off between tries (bkf::Backoff): the critical
// sections are a few dozen instructions, so a short spin catches most releases, and waiters that back
// off leave the holder to stream on with the lock's cache line instead of all threads fighting over it.
// The sections never allocate, so the lock need not be recursive. Held with bkf::ScopedLock.
class PoolLock {
public:
    void Lock() {
        if (!m_held.exchange(true, std::memory_order_acquire)) {
            return;
        }
        lockContended();
    }
    void Unlock() { m_held.store(false, std::memory_order_release); }

private:
    void lockContended() {
        bkf::Backoff backoff;
        for (;;) {
            backoff.Wait();
            if (!m_held.load(std::memory_order_relaxed) && !m_held.exchange(true, std::memory_order_acquire)) {
                return;
            }
        }
    }

    std::atomic<bool> m_held{false};
};

} // namespace vantor::memory
