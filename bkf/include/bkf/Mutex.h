#pragma once

#include <pthread.h>

namespace bkf {

// The framework's blocking mutex, optionally recursive. Created by Init, released by Destroy
// (or by the destructor when Destroy was not called).
class Mutex {
public:
    Mutex() = default;
    // Creates the mutex at once; 1 makes it recursive.
    explicit Mutex(int recursive) { Init(recursive); }
    ~Mutex() { Destroy(); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // 1 = recursive, anything else a plain mutex.
    void Init(int recursive);
    void Destroy();

    void Lock();
    void Unlock();
    bool TryLock();

    bool IsInitialized() const { return m_initialized; }
    pthread_mutex_t* GetNative() { return &m_mutex; }

private:
    pthread_mutex_t m_mutex{};
    bool m_initialized = false;
};

} // namespace bkf
