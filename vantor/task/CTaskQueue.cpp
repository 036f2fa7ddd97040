#include "vantor/task/CTaskQueue.h"

#include "vantor/task/CTask.h"
#include "vantor/task/ITaskWorker.h"

#include <mutex>

namespace vantor::task {

CTaskQueue::CTaskQueue() : m_head(new Node), m_tail(m_head) {}

CTaskQueue::~CTaskQueue() {
    Node* node = m_head;
    while (node != nullptr) {
        Node* next = node->next.load(std::memory_order_relaxed);
        delete node;
        node = next;
    }
}

void CTaskQueue::push(CTask* task) {
    Node* node = new Node;
    node->task = task;
    {
        std::lock_guard<CTicketLock> hold(m_producerLock);
        // Counted before it is linked, so that a consumer taking it at once never drives the count below 0.
        m_pendingCount.fetch_add(1, std::memory_order_acq_rel);
        m_tail->next.store(node, std::memory_order_release);
        m_tail = node;
    }
    if (takeIdle()) {
        m_event.signal();
    }
}

CTask* CTaskQueue::take() {
    std::lock_guard<CTicketLock> hold(m_consumerLock);
    Node* first = m_head->next.load(std::memory_order_acquire);
    if (first == nullptr) {
        return nullptr;
    }
    CTask* task = first->task;
    delete m_head;
    m_head = first; // the taken node becomes the dummy
    first->task = nullptr;
    m_pendingCount.fetch_sub(1, std::memory_order_acq_rel);
    return task;
}

bool CTaskQueue::takeIdle() {
    int idle = m_idleCount.load(std::memory_order_acquire);
    while (idle > 0) {
        if (m_idleCount.compare_exchange_weak(idle, idle - 1, std::memory_order_acq_rel)) {
            return true;
        }
    }
    return false;
}

CTask* CTaskQueue::waitForTask(const ITaskWorker& worker, bool blocking) {
    if (blocking && !hasPending() && !worker.isStopRequested()) {
        m_idleCount.fetch_add(1, std::memory_order_acq_rel);
        // A push between the emptiness check and the increment found nobody idle to wake: take the
        // idle mark back and let the wait below return at once.
        if (hasPending() && takeIdle()) {
            m_event.signal();
        }
        m_event.wait(0);
        if (!m_running) {
            return nullptr;
        }
    }
    return take();
}

bool CTaskQueue::remove(const CTask* task) {
    // Both ends locked, consumers first as everywhere: nothing else moves in the list meanwhile.
    std::lock_guard<CTicketLock> consumers(m_consumerLock);
    std::lock_guard<CTicketLock> producers(m_producerLock);
    Node* previous = m_head;
    for (Node* node = m_head->next.load(std::memory_order_acquire); node != nullptr;
         previous = node, node = node->next.load(std::memory_order_acquire)) {
        if (node->task != task) {
            continue;
        }
        previous->next.store(node->next.load(std::memory_order_acquire), std::memory_order_release);
        if (m_tail == node) {
            m_tail = previous;
        }
        delete node;
        m_pendingCount.fetch_sub(1, std::memory_order_acq_rel);
        return true;
    }
    return false;
}

CTaskQueue& getTaskQueue() {
    static CTaskQueue queue;
    return queue;
}

CTaskQueue& getSecondaryTaskQueue() {
    static CTaskQueue queue;
    return queue;
}

} // namespace vantor::task
