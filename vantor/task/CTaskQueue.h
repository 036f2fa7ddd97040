#pragma once

#include "vantor/task/CTicketLock.h"
#include "vantor/task/SEvent.h"

#include <atomic>

namespace vantor::task {

class CTask;
class ITaskWorker;

// A first-in, first-out queue of tasks that many threads push to at once. Producers are serialised by
// one ticket lock and consumers by another; a dummy head node keeps the two ends apart, so a push and a
// take run in parallel. Workers that find it empty may sleep on its event until a push wakes one.
class CTaskQueue {
public:
    CTaskQueue();
    // Frees the nodes still queued; their tasks are not touched.
    ~CTaskQueue();
    CTaskQueue(const CTaskQueue&) = delete;
    CTaskQueue& operator=(const CTaskQueue&) = delete;

    // Appends the task (in the order producers drew their tickets) and wakes one sleeping worker.
    void push(CTask* task);
    // The oldest task, taken off the queue; null when it is empty.
    CTask* take();
    // For a worker: when blocking, the queue is empty and the worker was not asked to stop, sleeps until
    // a push or wakeAll; then takes a task. Null when there is none or the queue no longer runs.
    CTask* waitForTask(const ITaskWorker& worker, bool blocking);
    // Takes a task that is still queued off the queue; false when it is not there (taken already).
    bool remove(const CTask* task);

    bool hasPending() const { return m_pendingCount.load(std::memory_order_acquire) != 0; }
    // True while fewer workers sleep on the queue than are registered with it.
    bool hasBusyWorkers() const { return m_idleCount.load(std::memory_order_acquire) < m_workerCount; }
    // Sets the queue's event for good: every sleeping worker wakes, and none sleeps on it again.
    void wakeAll() { m_event.set(); }

    int getPendingCount() const { return m_pendingCount.load(std::memory_order_acquire); }
    int getIdleCount() const { return m_idleCount.load(std::memory_order_acquire); }
    int getWorkerCount() const { return m_workerCount; }
    bool isRunning() const { return m_running; }
    bool isAccepting() const { return m_accepting; }

private:
    struct Node {
        std::atomic<Node*> next{nullptr};
        CTask* task = nullptr;
    };

    // Lowers the idle count by one while it is above zero; true when this call did it.
    bool takeIdle();

    CTicketLock m_consumerLock;
    CTicketLock m_producerLock;
    Node* m_head; // the dummy node: its successor is the oldest task
    Node* m_tail;
    std::atomic<int> m_pendingCount{0};
    SEvent m_event;
    std::atomic<int> m_idleCount{0};
    // No worker threads are registered in this program: work is run by workers that callers drive.
    int m_workerCount = 0;
    bool m_running = true;
    bool m_accepting = true;
};

// The main task queue: work for the thread that drains it (the rendering thread). Made on first use.
CTaskQueue& getTaskQueue();
// The secondary queue that CTask::schedule uses when it has workers. Made on first use.
CTaskQueue& getSecondaryTaskQueue();

} // namespace vantor::task
