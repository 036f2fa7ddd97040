#include "bkf/Mutex.h"

#include "bkf/Backoff.h"

namespace bkf {

void Mutex::Init(int recursive) {
    Destroy();
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, recursive == 1 ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_DEFAULT);
    pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    m_initialized = true;
}

void Mutex::Destroy() {
    if (m_initialized) {
        pthread_mutex_destroy(&m_mutex);
        m_initialized = false;
    }
}

void Mutex::Lock() {
    if (pthread_mutex_trylock(&m_mutex) == 0) {
        return;
    }
    // The locks of the queues and caches are held for a few hundred cycles at most: a waiter that spins
    // that long takes the lock far sooner than one that sleeps in the kernel and must be woken. The
    // pauses between tries grow, so waiters rarely take the lock's cache line from its holder.
    Backoff backoff;
    while (backoff.IsSpinning()) {
        backoff.Wait();
        if (pthread_mutex_trylock(&m_mutex) == 0) {
            return;
        }
    }
    pthread_mutex_lock(&m_mutex);
}

void Mutex::Unlock() {
    pthread_mutex_unlock(&m_mutex);
}

bool Mutex::TryLock() {
    return pthread_mutex_trylock(&m_mutex) == 0;
}

} // namespace bkf
