/*
 * Runs one owned callable and settles who frees the task. A task is either pushed to a queue or,
 * when the secondary queue cannot take it, executed on the spot. Destroying an unfinished task
 * that was pushed first pulls it off its queue or waits for it, so the callable is not deleted
 * under a running worker.
 */
#include "vantor/task/CTask.h"

#include "vantor/task/CTaskFreeList.h"
#include "vantor/task/CTaskQueue.h"
#include "vantor/task/CTaskWorker.h"
#include "vantor/task/SFunction.h"

namespace vantor::task {

static_assert(sizeof(CTask) <= CTaskFreeList::kBlockSize, "a task must fit its block");

CTask::CTask(SFunction* function, bool autoDelete) : ITask(autoDelete), m_function(function) {}

CTask::~CTask() {
    if (!isFinished()) {
        CTaskQueue* queue = m_queue.load(std::memory_order_acquire);
        if (queue != nullptr && !queue->remove(this)) {
            wait(0); // taken by a worker: it is executing, or about to
        }
    }
    delete m_function;
}

void CTask::push() {
    push(getTaskQueue());
}

void CTask::push(CTaskQueue& queue) {
    // Stored before the push, since a worker may run the task, and even delete it, as soon as it
    // is queued.
    m_queue.store(&queue, std::memory_order_release);
    queue.push(this);
}

void CTask::schedule() {
    CTaskQueue& secondary = getSecondaryTaskQueue();
    if (secondary.getWorkerCount() > 0 && secondary.isAccepting()) {
        push(secondary);
        return;
    }
    // Read before execute, because once the task is finished its maker may destroy it.
    const bool autoDelete = isAutoDelete();
    execute();
    if (autoDelete) {
        delete this;
    }
}

void CTask::execute() {
    if (m_function != nullptr) {
        m_function->call();
    }
    finish();
}

void CTask::onFinishing() {
    // The worker forgets the task before the task counts as finished and its maker may destroy it.
    if (CTaskWorker* worker = m_worker.exchange(nullptr, std::memory_order_acq_rel)) {
        worker->setCurrent(nullptr);
    }
}

void* CTask::operator new(std::size_t size) {
    return size <= CTaskFreeList::kBlockSize ? CTaskFreeList::take() : ::operator new(size);
}

void CTask::operator delete(void* block, std::size_t size) {
    if (size <= CTaskFreeList::kBlockSize) {
        CTaskFreeList::give(block);
    } else {
        ::operator delete(block);
    }
}

} // namespace vantor::task
