/*
 * Runs queued work in order on a single thread that the first dispatch starts. m_mutex guards the
 * deque and both flags. One condition variable serves the worker and waitUntilIdle alike, so
 * wake-ups use notify_all.
 */
#include "platform/cloud/DocumentQueue.h"

#include <chrono>
#include <utility>

namespace platform::cloud {

DocumentQueue& DocumentQueue::shared() {
    static DocumentQueue queue;
    return queue;
}

DocumentQueue::~DocumentQueue() {
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DocumentQueue::dispatch(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back(std::move(work));
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
        }
    }
    m_changed.notify_all();
}

bool DocumentQueue::waitUntilIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_work.empty() && !m_running; });
}

void DocumentQueue::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || !m_work.empty(); });
        if (m_work.empty()) {
            return; // stopping, with everything done
        }
        std::function<void()> work = std::move(m_work.front());
        m_work.pop_front();
        m_running = true;
        // The item runs unlocked, so it can call dispatch itself without deadlocking; m_running
        // keeps waitUntilIdle from reporting idle meanwhile.
        lock.unlock();
        work();
        work = nullptr; // what the work holds goes before the queue reports idle
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

} // namespace platform::cloud
