#pragma once

#include "bkf/Thread.h"

#include <atomic>
#include <cstdint>

namespace vantor::task {

// A fair lock: callers are served in the order in which they drew their tickets. Waiting spins, then
// sleeps a microsecond per look.
class CTicketLock {
public:
    CTicketLock() = default;
    CTicketLock(const CTicketLock&) = delete;
    CTicketLock& operator=(const CTicketLock&) = delete;

    void lock() {
        const uint32_t ticket = m_nextTicket.fetch_add(1, std::memory_order_acq_rel);
        for (int tries = 0; m_nowServing.load(std::memory_order_acquire) != ticket; ++tries) {
            if (tries >= 64) {
                bkf::Thread::SleepMs(0);
            }
        }
    }
    void unlock() { m_nowServing.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<uint32_t> m_nextTicket{0};
    std::atomic<uint32_t> m_nowServing{0};
};

} // namespace vantor::task
