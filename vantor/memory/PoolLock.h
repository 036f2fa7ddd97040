#pragma once

#include <atomic>
#include <ctime>

namespace vantor::memory {

// The lock of one memory pool. Every allocation of the program takes it, so the uncontended path is one
// atomic exchange to lock and a plain release store to unlock: a pthread mutex costs a second atomic
// operation and calls into the C library, which alone made a pool slower than glibc's whole malloc.
//
// A waiter tries a few times, pausing between plain reads, and then naps about a microsecond between
// tries. The critical sections are a few dozen instructions, so a short spin catches most releases; when
// several threads hammer one pool, napping waiters leave the holder to stream on with the lock's cache
// line instead of all threads fighting over it (which cut throughput tenfold in measurements).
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
    static constexpr int kSpinsBeforeNapping = 4;

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    static void nap() {
        timespec duration{0, 1000};
        nanosleep(&duration, nullptr);
    }

    void lockContended() {
        for (int tries = 0;; ++tries) {
            if (!m_held.load(std::memory_order_relaxed) && !m_held.exchange(true, std::memory_order_acquire)) {
                return;
            }
            if (tries < kSpinsBeforeNapping) {
                pause();
            } else {
                nap();
            }
        }
    }

    std::atomic<bool> m_held{false};
};

} // namespace vantor::memory
