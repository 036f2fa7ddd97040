/*
 * Runs the step under the frame mutex on each tick; a tick that has to wait raises m_tickWaits, on
 * which LetWaitingTickIn holds back its caller.
 */
#include "Game/PurchaseStepRelay.h"

#include "GameThread/GameThreadState.h"
#include "platform/app/UIApplication.h"

PurchaseStepRelay::PurchaseStepRelay(Step step, Ending ending) : m_step(std::move(step)), m_ending(std::move(ending)) {
    if (!m_ending) {
        m_ending = [] { return platform::app::UIApplication::isTerminationRequested(); };
    }
}

void PurchaseStepRelay::Tick(int32_t elapsedMs) {
    if (!TryLockFrameMutex()) {
        // Raised before blocking and lowered on the give-up path too, or LetWaitingTickIn would
        // never return. The notify follows the store: a waiter woken earlier would still read true
        // and sleep again.
        m_tickWaits.store(true, std::memory_order_release);
        const bool locked = LockFrameMutexUnless(m_ending);
        m_tickWaits.store(false, std::memory_order_release);
        m_tickWaits.notify_all();
        if (!locked) {
            return; // the run is ending: the step waits for no frame
        }
    }
    if (m_step) {
        m_step(elapsedMs);
    }
    UnlockFrameMutex();
}

void PurchaseStepRelay::LetWaitingTickIn() const {
    m_tickWaits.wait(true, std::memory_order_acquire);
}
