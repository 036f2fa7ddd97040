#include "Game/PurchaseStepRelay.h"

#include "GameThread/GameThreadState.h"

void PurchaseStepRelay::Tick(int32_t elapsedMs) {
    if (!TryLockFrameMutex()) {
        m_tickWaits.store(true, std::memory_order_release);
        LockFrameMutex();
        m_tickWaits.store(false, std::memory_order_release);
        m_tickWaits.notify_all();
    }
    if (m_step) {
        m_step(elapsedMs);
    }
    UnlockFrameMutex();
}

void PurchaseStepRelay::LetWaitingTickIn() const {
    m_tickWaits.wait(true, std::memory_order_acquire);
}
