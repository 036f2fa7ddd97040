#pragma once

#include "vantor/task/ITask.h"

#include <atomic>
#include <cstddef>

namespace vantor::task {

struct SFunction;
class CTaskQueue;
class CTaskWorker;

// Deferred engine work: a callable run once, on the thread that drains the queue it was pushed to, or
// at once when scheduled without workers. A task made with autoDelete belongs to the queue and is
// deleted after it ran; any other task belongs to its maker, which usually waits for it. Task objects
// live in blocks of the task free list.
class CTask : public ITask {
public:
    // Takes ownership of the function (null: nothing to call).
    explicit CTask(SFunction* function, bool autoDelete = false);
    // A task still queued is taken off its queue; one being executed elsewhere is waited for. So a task
    // whose maker gave up waiting can never run after its maker's frame is gone.
    ~CTask() override;

    // Puts the task on the main queue, or on the given one.
    void push();
    void push(CTaskQueue& queue);

    // Onto the secondary queue when it has workers and accepts tasks; otherwise executed at once on the
    // calling thread (and deleted afterwards when it is auto-delete).
    void schedule() override;
    // Calls the function, then finishes the task.
    void execute() override;

    virtual void cancel() { m_cancelled.store(true, std::memory_order_release); }
    virtual bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

protected:
    void onFinishing() override;

private:
    friend class CTaskWorker;

    SFunction* m_function;
    std::atomic<bool> m_cancelled{false};
    std::atomic<CTaskWorker*> m_worker{nullptr}; // the worker executing the task, while it does
    std::atomic<CTaskQueue*> m_queue{nullptr};   // where the task was pushed
};

} // namespace vantor::task
