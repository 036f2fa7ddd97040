#pragma once

#include "sonq/src/EngineAllocated.h"
#include "sonq/src/Mutex.h"
#include "sonq/src/SonqThreadRunnable.h"

#include "bkf/Thread.h"

namespace sonq {

// An engine thread: a framework thread with a 32768-byte stack at priority 31 that runs passes of its
// callback, paced by SonqThreadRunnable, from construction until Stop.
class SonqThread : public EngineAllocated {
public:
    static constexpr uint32_t kStackSize = 32768;
    static constexpr int kPriority = 31;
    static constexpr int kNameSize = 64;

    // Without a callback no thread starts. A null name gives "SonqThread"; longer names keep 63 characters.
    SonqThread(ThreadCallback callback, void* callerData, void* argument, const char* name = nullptr);
    // Stops the thread when it still runs.
    ~SonqThread();
    SonqThread(const SonqThread&) = delete;
    SonqThread& operator=(const SonqThread&) = delete;

    // Ends the passes and waits for the current one to finish.
    void Stop();
    bool IsRunning();
    const char* GetName() const { return m_name; }

private:
    ThreadCallback m_callback;
    void* m_callerData;
    void* m_argument;
    Mutex m_mutex;
    bool m_active = true;
    bool m_running = true;
    char m_name[kNameSize] = {};
    bkf::ThreadT<kStackSize> m_thread;
    SonqThreadRunnable* m_runnable = nullptr;
};

} // namespace sonq
