#pragma once

#include "vantor/task/CTaskWorker.h"

#include <cstdint>

namespace vantor::task {

// The worker of the main queue: runs its tasks on the calling (rendering) thread within a time budget.
class CTaskRunner : public CTaskWorker {
public:
    static constexpr uint64_t kBudgetMicroseconds = 1000;

    explicit CTaskRunner(bkf::Thread* thread = nullptr);
    CTaskRunner(CTaskQueue& queue, bkf::Thread* thread);

    // Executes queued tasks until the queue is empty, a step says to stop, or kBudgetMicroseconds of the
    // engine clock have passed (a task is never interrupted); answers whether any step said to go on. The
    // engine clock is the program's (vantor::os::Timer::setClock): under virtual time it stands still inside
    // a frame, so the budget never runs out and each frame does the same work in every run.
    // The runner never sleeps on its queue: the rendering thread must not block on it.
    bool run(bool blocking) override;
};

} // namespace vantor::task
