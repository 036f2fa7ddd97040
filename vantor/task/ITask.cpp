#include "vantor/task/ITask.h"

#include "bkf/Backoff.h"
#include "bkf/ThreadRegistry.h"
#include "vantor/task/CTaskRunner.h"

#include <chrono>

namespace vantor::task {

ITask::~ITask() {
    // A finisher that woke waiters may still be leaving the event's critical section; its mutex is
    // destroyed only after that.
    if (m_state.load(std::memory_order_acquire) == ETS_FINISHED) {
        m_event.getFlags();
    }
}

void ITask::addDependent(ITask& dependent) {
    dependent.m_pendingDependencies.fetch_add(1, std::memory_order_acq_rel);
    m_dependents.push_back(&dependent);
}

bool ITask::wait(unsigned int timeoutMs) {
    for (;;) {
        int state = m_state.load(std::memory_order_acquire);
        switch (state) {
        case ETS_FINISHED:
            m_event.getFlags(); // see the destructor: the caller may destroy the task next
            return true;
        case ETS_FINISHING:
            // The finisher is a few instructions from its last step.
            bkf::SpinUntil([this] { return m_state.load(std::memory_order_acquire) == ETS_FINISHED; });
            return true;
        case ETS_NOT_FINISHED:
            if (!m_state.compare_exchange_strong(state, ETS_WAITED, std::memory_order_acq_rel)) {
                continue; // finished or waited for meanwhile: look again
            }
            [[fallthrough]];
        default:
            // The event is set once, for good, after the task finished: every waiter wakes.
            return bkf::IsRenderThread() ? waitRunningRenderTasks(timeoutMs) : m_event.wait(timeoutMs);
        }
    }
}

bool ITask::waitRunningRenderTasks(unsigned int timeoutMs) {
    CTaskRunner runner;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        runner.run(false);
        if (m_event.wait(kRenderWaitSliceMs)) {
            return true;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (timeoutMs != 0 && waited >= std::chrono::milliseconds(timeoutMs)) {
            return false;
        }
    }
}

void ITask::finish() {
    int state = ETS_NOT_FINISHED;
    const bool unwaited = m_state.compare_exchange_strong(state, ETS_FINISHING, std::memory_order_acq_rel);
    if (!unwaited && state != ETS_WAITED) {
        return; // finished already
    }
    onFinishing();
    for (ITask* dependent : m_dependents) {
        dependent->m_pendingDependencies.fetch_sub(1, std::memory_order_acq_rel);
    }
    if (unwaited) {
        m_state.store(ETS_FINISHED, std::memory_order_release); // the last touch of this object
        return;
    }
    // Inside the event's lock: a thread that sees the state finished and then takes the lock (wait, the
    // destructor) knows that this thread no longer touches the task.
    m_event.setAfter([this] { m_state.store(ETS_FINISHED, std::memory_order_release); });
}

} // namespace vantor::task
