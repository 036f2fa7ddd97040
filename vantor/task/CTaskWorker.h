#pragma once

#include "bkf/SpinLock.h"
#include "vantor/task/ITaskWorker.h"

namespace bkf {
class Thread;
}

namespace vantor::task {

class CTaskQueue;

// Takes tasks from a queue and executes them on the thread that calls run. Works on the secondary
// queue unless given another.
class CTaskWorker : public ITaskWorker {
public:
    enum E_MODE : int {
        EWM_RUN_UNTIL_STOPPED = 0,
        EWM_RUN_WHILE_PENDING = 1,
        EWM_STOP = 2,
        EWM_STOP_AND_CANCEL = 3,
    };

    // thread: the thread the worker belongs to, which join waits for; null for none.
    explicit CTaskWorker(bkf::Thread* thread = nullptr);
    CTaskWorker(CTaskQueue& queue, bkf::Thread* thread);

    void setCurrent(CTask* task) override;
    // One step: waits for a task when blocking and the queue is empty, executes one if there is one,
    // and answers whether the mode says to go on.
    virtual bool run(bool blocking);
    // Sets the mode and the stop request and wakes every worker sleeping on the queue; EWM_STOP_AND_CANCEL
    // also cancels the task being executed.
    virtual void stop(int mode);
    // Waits for the worker's thread, if it has one.
    virtual void join();

    CTask* getCurrent() const;
    int getMode() const { return m_mode.load(std::memory_order_acquire); }
    CTaskQueue& getQueue() const { return m_queue; }

protected:
    // Executes one task when one can be had; answers whether to go on.
    bool step(bool blocking);
    bool shouldContinue() const;

private:
    // Guards the current task: stop may cancel it from another thread while it finishes here.
    mutable bkf::SpinLock m_currentLock;
    CTask* m_current = nullptr;
    std::atomic<int> m_mode{EWM_RUN_UNTIL_STOPPED};
    bkf::Thread* m_thread;
    CTaskQueue& m_queue;
};

} // namespace vantor::task
