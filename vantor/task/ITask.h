#pragma once

#include "vantor/core/SAllocator.h"
#include "vantor/task/SEvent.h"

#include <atomic>
#include <vector>

namespace vantor::task {

// A piece of work whose completion can be waited for, with a time-out, by any number of threads.
// Tasks that depend on it have their pending-dependency count lowered when it finishes.
class ITask {
public:
    // Completion states.
    enum E_TASK_STATE : int {
        ETS_NOT_FINISHED = 0, // nobody waits yet
        ETS_WAITED = 2,       // somebody waits on the event; finishing sets it
        ETS_FINISHING = 3,    // finishing while nobody waits
        ETS_FINISHED = 4,
    };

    explicit ITask(bool autoDelete = false) : m_autoDelete(autoDelete) {}
    ITask(const ITask&) = delete;
    ITask& operator=(const ITask&) = delete;
    virtual ~ITask();

    virtual void schedule() = 0;
    // True once the task has finished; false when timeoutMs (0: no limit) ran out first. Every thread
    // that waits is woken when the task finishes, and none is told so before. The render thread keeps running
    // the tasks queued for it (the main queue) while it waits: the task it waits for may itself wait for one of
    // them (a texture warm-up or upload queued by a loading thread), and neither would ever go on.
    virtual bool wait(unsigned int timeoutMs = 0);
    virtual void execute() = 0;

    // The dependent's pending-dependency count goes up now and down when this task finishes.
    void addDependent(ITask& dependent);
    int getPendingDependencies() const { return m_pendingDependencies.load(std::memory_order_acquire); }

    bool isAutoDelete() const { return m_autoDelete; }
    bool isFinished() const { return m_state.load(std::memory_order_acquire) == ETS_FINISHED; }
    int getState() const { return m_state.load(std::memory_order_acquire); }

protected:
    // How long the render thread sleeps on the event between runs of its queue.
    static constexpr unsigned int kRenderWaitSliceMs = 1;

    // Runs once, before the task counts as finished and before any dependent is released.
    virtual void onFinishing() {}
    // Called once by execute after the work: the hook, the dependents, then the waiters.
    void finish();

private:
    bool waitRunningRenderTasks(unsigned int timeoutMs);

    std::atomic<int> m_pendingDependencies{0};
    std::vector<ITask*, core::SAllocator<ITask*>> m_dependents;
    bool m_autoDelete;
    std::atomic<int> m_state{ETS_NOT_FINISHED};
    SEvent m_event;
};

} // namespace vantor::task
