#pragma once

#include "bkf/Thread.h"
#include "sonq/src/EngineAllocated.h"

#include <atomic>
#include <cstdint>

namespace sonq {

// The engine thread's callback: caller data, then argument.
using ThreadCallback = void (*)(void* callerData, void* argument);

// The body of an engine thread: passes of the callback, paced to start one every 33 ms. A pass that
// started late is followed by a shorter pause, never one longer than 33 ms, and every pause lasts at
// least 1 ms.
class SonqThreadRunnable : public bkf::Runnable, public EngineAllocated {
public:
    static constexpr int64_t kTargetIntervalMs = 33;

    SonqThreadRunnable(ThreadCallback callback, void* callerData, void* argument, const char* name);

    // Passes until Stop; each followed by its pause.
    void Run() override;
    // One pass: the callback, timed on the engine clock; answers the pause that follows it (ms).
    int64_t RunPass();
    // The current pass is the last.
    void Stop() { m_run.store(false, std::memory_order_release); }

    // How the pause is spent (bkf::Thread::SleepMs; a test records it instead).
    using SleepFunction = void (*)(unsigned int milliseconds);
    void SetSleepFunction(SleepFunction sleep) { m_sleep = sleep; }
    const char* GetName() const { return m_name; }

    // The pause after a pass that started sinceMs after the previous one and worked workMs.
    static int64_t PauseAfter(int64_t sinceMs, int64_t workMs);

private:
    ThreadCallback m_callback;
    void* m_callerData;
    void* m_argument;
    const char* m_name;
    double m_lastStart;
    std::atomic<bool> m_run{true};
    SleepFunction m_sleep = &bkf::Thread::SleepMs;
};

} // namespace sonq
