/*
 * Drains a task queue, by default the main one, in time-limited slices on the calling thread.
 */
#include "vantor/task/CTaskRunner.h"

#include "vantor/os/Timer.h"
#include "vantor/task/CTaskQueue.h"

namespace vantor::task {

CTaskRunner::CTaskRunner(bkf::Thread* thread) : CTaskRunner(getTaskQueue(), thread) {}

CTaskRunner::CTaskRunner(CTaskQueue& queue, bkf::Thread* thread) : CTaskWorker(queue, thread) {}

bool CTaskRunner::run(bool /*blocking*/) {
    const uint64_t start = os::Timer::getMicroseconds();
    bool anyContinue = false;
    while (getQueue().hasPending()) {
        const bool goOn = step(false);
        anyContinue = anyContinue || goOn;
        // The clock is read after the step, so one long task can overrun: two of 600 microseconds
        // both run.
        if (!goOn || os::Timer::getMicroseconds() - start >= kBudgetMicroseconds) {
            break;
        }
    }
    return anyContinue;
}

} // namespace vantor::task
