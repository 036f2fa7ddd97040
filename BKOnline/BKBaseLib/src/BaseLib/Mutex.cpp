/*
 * Wraps a pthread mutex so that a failed init, lock or unlock ends the process instead of letting
 * code run on unprotected.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/Mutex.h"

#include <cstdio>
#include <cstdlib>

namespace BKBaseLib {

void RequirePthread(int result, const char* call) {
    // The pthread calls return their error code directly, so result is tested, not errno.
    if (result != 0) {
        std::fprintf(stderr, "%s failed: %d\n", call, result);
        std::abort();
    }
}

Mutex::Mutex() {
    // Default attributes are used, so a thread must not lock again while it holds the mutex.
    RequirePthread(pthread_mutex_init(&m_mutex, nullptr), "pthread_mutex_init()");
}

Mutex::~Mutex() {
    const int result = pthread_mutex_destroy(&m_mutex);
    if (result != 0) {
        std::fprintf(stderr, "pthread_mutex_destroy() failed: %d\n", result);
    }
}

void Mutex::Lock() {
    RequirePthread(pthread_mutex_lock(&m_mutex), "pthread_mutex_lock()");
}

void Mutex::Unlock() {
    RequirePthread(pthread_mutex_unlock(&m_mutex), "pthread_mutex_unlock()");
}

} // namespace BKBaseLib
