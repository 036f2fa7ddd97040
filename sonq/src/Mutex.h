#pragma once

#include "bkf/Mutex.h"

namespace sonq {

// The mutex of every part of the audio engine: a non-recursive framework mutex held by value, so it
// exists as long as its owner and no operation ever runs unlocked for want of one. Never locked twice
// by one thread.
class Mutex {
public:
    Mutex() : m_mutex(0) {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_mutex.Lock(); }
    void Unlock() { m_mutex.Unlock(); }
    // True when the lock was taken.
    bool TryLock() { return m_mutex.TryLock(); }

private:
    bkf::Mutex m_mutex;
};

// Holds a sonq::Mutex for a scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexLock() { m_mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace sonq
