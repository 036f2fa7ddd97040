/*
 * Wraps a POSIX condition variable used with one Mutex, which must outlive it; timed waits follow
 * the monotonic clock, so setting the wall clock does not change their length.
 */
#include "bkf/Condition.h"

#include "bkf/Mutex.h"

#include <cerrno>
#include <ctime>

namespace bkf {

void Condition::Init(Mutex* mutex) {
    Destroy();
    m_mutex = mutex;
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_condition, &attributes);
    pthread_condattr_destroy(&attributes);
    m_initialized = true;
}

void Condition::Destroy() {
    if (m_initialized) {
        pthread_cond_destroy(&m_condition);
        m_initialized = false;
    }
}

// Call with the mutex held. A timeout of 0 waits without limit. False means timeout or error; true
// may be a spurious wake-up, so recheck the condition.
bool Condition::Wait(unsigned int timeoutMs) {
    if (!m_initialized || m_mutex == nullptr) {
        return false;
    }
    if (timeoutMs == 0) {
        return pthread_cond_wait(&m_condition, m_mutex->GetNative()) == 0;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    // Nanoseconds must stay below one second: 10.7 s plus 1500 ms gives 11 s and 1200000000 ns,
    // carried to 12.2 s.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return pthread_cond_timedwait(&m_condition, m_mutex->GetNative(), &deadline) == 0;
}

void Condition::Signal() { pthread_cond_signal(&m_condition); }

void Condition::Broadcast() { pthread_cond_broadcast(&m_condition); }

} // namespace bkf
