#include "bkf/SpinLock.h"

#include "bkf/Backoff.h"

namespace bkf {

void SpinLock::Lock() {
    uint32_t expected = 0;
    if (m_word.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
        return;
    }
    // Waiters read until the lock looks free, so they do not take its cache line from the holder.
    Backoff backoff;
    for (;;) {
        backoff.Wait();
        expected = 0;
        if (m_word.load(std::memory_order_relaxed) == 0 &&
            m_word.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
            return;
        }
    }
}

void SpinLock::Unlock() {
    m_word.store(0, std::memory_order_release);
}

} // namespace bkf
