#pragma once

#include <atomic>
#include <cstdint>

namespace bkf {

// Busy-wait lock for short critical sections (event posting, stream bookkeeping, engine caches).
// Not recursive and without an owner: the holder must not lock it again.
class SpinLock {
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    // A waiter backs off as bkf::Backoff describes: spins first, then yields, sleeps only on long waits.
    void Lock();
    // Unlocking a lock that is not held leaves it unlocked.
    void Unlock();
    bool IsLocked() const { return m_word.load(std::memory_order_relaxed) != 0; }

private:
    std::atomic<uint32_t> m_word{0}; // 0 unlocked, 1 locked
};

// Holds any framework lock with Lock/Unlock for the life of a scope.
template <class Lockable> class ScopedLock {
public:
    explicit ScopedLock(Lockable& lock) : m_lock(lock) { m_lock.Lock(); }
    ~ScopedLock() { m_lock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lockable& m_lock;
};

} // namespace bkf
