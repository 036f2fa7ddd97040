#pragma once

#include <pthread.h>

namespace BKBaseLib {

// The library's lock: a plain (non-recursive) pthread mutex. A failed lock or unlock is a broken
// program: it says so on standard error and aborts.
class Mutex {
public:
    Mutex();
    virtual ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    pthread_mutex_t* native() { return &m_mutex; }

private:
    pthread_mutex_t m_mutex;
};

// Holds a Mutex for a scope.
class MutexHold {
public:
    explicit MutexHold(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexHold() { m_mutex.Unlock(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    Mutex& m_mutex;
};

// Aborts with "<call> failed: <error>" when a pthread call of the library failed.
void RequirePthread(int result, const char* call);

} // namespace BKBaseLib
