#pragma once

namespace bkf {
class Mutex;
}

namespace bkwt {

// A plain (not recursive) lock over the framework's mutex, which it allocates. When that allocation
// failed the lock does nothing: Lock and Unlock return at once and TryLock answers true.
class Mutex {
public:
    Mutex();
    virtual ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    int Lock();
    int Unlock();
    bool TryLock();

private:
    bkf::Mutex* m_mutex = nullptr;
};

// Holds a lock for one scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexLock() { m_mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace bkwt
