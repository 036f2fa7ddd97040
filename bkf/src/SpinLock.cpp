#include "bkf/SpinLock.h"

#include "bkf/Thread.h"

namespace bkf {

namespace {
constexpr int kSpinTriesBeforeSleeping = 64;
}

void SpinLock::Lock() {
    uint32_t expected = 0;
    if (m_word.compare_exchange_strong(expected, 1, std::memory_order_seq_cst)) {
        return;
    }
    for (int tries = 1;; ++tries) {
        if (tries > kSpinTriesBeforeSleeping) {
            Thread::SleepMs(0);
        }
        expected = 0;
        if (m_word.compare_exchange_strong(expected, 1, std::memory_order_seq_cst)) {
            return;
        }
    }
}

void SpinLock::Unlock() {
    uint32_t expected = 1;
    m_word.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
}

} // namespace bkf
