#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::cloud {

// The serial background queue on which documents read and write their files and call their
// completions, as the device's document queue does. Work runs in the order it was queued, one item at a
// time, on one thread of the queue's own.
class DocumentQueue {
public:
    static DocumentQueue& shared();

    DocumentQueue() = default;
    DocumentQueue(const DocumentQueue&) = delete;
    DocumentQueue& operator=(const DocumentQueue&) = delete;
    // Runs what is queued, then ends the thread.
    ~DocumentQueue();

    void dispatch(std::function<void()> work);
    // Waits until nothing is queued or running, at most the time-out; true when the queue is idle.
    bool waitUntilIdle(int timeoutMs);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace platform::cloud
