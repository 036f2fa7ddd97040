#pragma once

#include "bkf/Backoff.h"

#include <atomic>
#include <cstdint>

namespace vantor::task {

// A fair lock: callers are served in the order in which they drew their tickets. Waiting backs off as
// bkf::Backoff does.
class CTicketLock {
public:
    CTicketLock() = default;
    CTicketLock(const CTicketLock&) = delete;
    CTicketLock& operator=(const CTicketLock&) = delete;

    void lock() {
        const uint32_t ticket = m_nextTicket.fetch_add(1, std::memory_order_acq_rel);
        bkf::SpinUntil([&] { return m_nowServing.load(std::memory_order_acquire) == ticket; });
    }
    void unlock() { m_nowServing.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<uint32_t> m_nextTicket{0};
    std::atomic<uint32_t> m_nowServing{0};
};

} // namespace vantor::task
