#include "bkf/Mutex.h"

namespace bkf {

namespace {

// The locks of the memory pools and queues are held for a few hundred cycles at most: a waiter that
// spins that long takes the lock far sooner than one that sleeps in the kernel and must be woken.
constexpr int kSpinsBeforeSleeping = 200;

inline void PauseProcessor() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Whether some thread holds the mutex, read without writing its cache line (glibc's lock word).
inline bool IsHeld(const pthread_mutex_t& mutex) {
    return __atomic_load_n(&mutex.__data.__lock, __ATOMIC_RELAXED) != 0;
}

} // namespace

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
    // Contended: spin briefly on a plain read, so waiters do not bounce the lock's cache line, and
    // try again whenever the holder lets go; sleep only when the holder keeps it longer.
    for (int spin = 0; spin < kSpinsBeforeSleeping; ++spin) {
        PauseProcessor();
        if (!IsHeld(m_mutex) && pthread_mutex_trylock(&m_mutex) == 0) {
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
