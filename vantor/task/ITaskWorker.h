#pragma once

#include <atomic>

namespace vantor::task {

class CTask;

// What every worker has: a stop request, and the task it is executing.
class ITaskWorker {
public:
    ITaskWorker() = default;
    ITaskWorker(const ITaskWorker&) = delete;
    ITaskWorker& operator=(const ITaskWorker&) = delete;
    virtual ~ITaskWorker() = default;

    virtual void setCurrent(CTask* task) = 0;

    bool isStopRequested() const { return m_stopRequested.load(std::memory_order_acquire) != 0; }

protected:
    std::atomic<int> m_stopRequested{0};
};

} // namespace vantor::task
