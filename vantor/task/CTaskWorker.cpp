/*
 * Executes queued tasks on the calling thread, one per step. A step takes a task through the
 * queue's waitForTask, makes it current, executes it, and then lets the mode and stop request
 * decide the answer. stop may run on another thread; the lock around the current task keeps it
 * from cancelling one that setCurrent is replacing.
 */
#include "vantor/task/CTaskWorker.h"

#include "bkf/Thread.h"
#include "vantor/task/CTask.h"
#include "vantor/task/CTaskQueue.h"

namespace vantor::task {

CTaskWorker::CTaskWorker(bkf::Thread* thread) : CTaskWorker(getSecondaryTaskQueue(), thread) {}

CTaskWorker::CTaskWorker(CTaskQueue& queue, bkf::Thread* thread) : m_thread(thread), m_queue(queue) {}

void CTaskWorker::setCurrent(CTask* task) {
    bkf::ScopedLock<bkf::SpinLock> hold(m_currentLock);
    if (m_current != nullptr && m_current != task) {
        m_current->m_worker.store(nullptr, std::memory_order_release);
    }
    m_current = task;
    if (task != nullptr) {
        task->m_worker.store(this, std::memory_order_release);
    }
}

CTask* CTaskWorker::getCurrent() const {
    bkf::ScopedLock<bkf::SpinLock> hold(m_currentLock);
    return m_current;
}

bool CTaskWorker::run(bool blocking) {
    return step(blocking);
}

bool CTaskWorker::step(bool blocking) {
    if (CTask* task = m_queue.waitForTask(*this, blocking)) {
        setCurrent(task);
        // Read before execute, because a task that is not auto-deleted may be destroyed by its
        // owner as soon as it finishes.
        const bool autoDelete = task->isAutoDelete();
        // Finishing clears the current task before anyone may destroy the task.
        task->execute();
        if (autoDelete) {
            delete task;
        }
    }
    return shouldContinue();
}

bool CTaskWorker::shouldContinue() const {
    switch (getMode()) {
    case EWM_STOP:
    case EWM_STOP_AND_CANCEL:
        return false;
    case EWM_RUN_WHILE_PENDING:
        // The stop request is not consulted here, so the worker drains the queue first: with three
        // tasks queued and no more pushed, the steps answer true, true, false.
        return m_queue.hasPending() && m_queue.isRunning();
    case EWM_RUN_UNTIL_STOPPED:
        return m_queue.isRunning() && !isStopRequested();
    default:
        return m_queue.isRunning();
    }
}

void CTaskWorker::stop(int mode) {
    m_mode.store(mode, std::memory_order_release);
    m_stopRequested.store(1, std::memory_order_release);
    if (mode == EWM_STOP_AND_CANCEL) {
        bkf::ScopedLock<bkf::SpinLock> hold(m_currentLock);
        if (m_current != nullptr) {
            m_current->cancel();
        }
    }
    m_queue.wakeAll();
}

void CTaskWorker::join() {
    if (m_thread != nullptr) {
        m_thread->Join();
    }
}

} // namespace vantor::task
