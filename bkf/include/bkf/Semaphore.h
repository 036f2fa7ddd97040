#pragma once

#include "bkf/Condition.h"
#include "bkf/Mutex.h"

namespace bkf {

// Counting semaphore with a maximum. The count changes only under the internal lock.
class Semaphore {
public:
    Semaphore(int initialCount, int maximumCount);
    ~Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Destroy() {}
    // 0, or -1 when the count is already at the maximum (nothing changes then).
    int Signal();
    // Blocks while the count is 0, then takes one. Always 0.
    int Wait();

private:
    int m_count;
    int m_maximum;
    Mutex m_lock;
    Condition m_available;
};

} // namespace bkf
