#include "bkf/Mutex.h"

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

void Mutex::Lock() { pthread_mutex_lock(&m_mutex); }

void Mutex::Unlock() { pthread_mutex_unlock(&m_mutex); }

bool Mutex::TryLock() { return pthread_mutex_trylock(&m_mutex) == 0; }

} // namespace bkf
