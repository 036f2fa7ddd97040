#pragma once

#include <pthread.h>

namespace bkf {

class Mutex;

// Condition variable bound to a framework mutex (not owned). Deadlines run on the monotonic
// clock, so a change of the wall clock neither shortens nor stretches a wait.
class Condition {
public:
    Condition() = default;
    ~Condition() { Destroy(); }
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    void Init(Mutex* mutex);
    void Destroy();

    // The caller holds the bound mutex. 0 waits without limit. True when woken,
    // false on time-out or failure.
    bool Wait(unsigned int timeoutMs);
    void Signal();
    void Broadcast();

private:
    Mutex* m_mutex = nullptr;
    pthread_cond_t m_condition{};
    bool m_initialized = false;
};

} // namespace bkf
