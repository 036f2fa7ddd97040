/*
 * Runs a callback on its own thread from construction until Stop, which the destructor also calls.
 * The constructor starts the thread on a runnable it creates, and any failure on the way leaves
 * IsRunning false.
 */
#include "sonq/src/SonqThread.h"

#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"

#include <cstring>

namespace sonq {

SonqThread::SonqThread(ThreadCallback callback, void* callerData, void* argument, const char* name)
    : m_callback(callback), m_callerData(callerData), m_argument(argument) {
    if (m_callback == nullptr) {
        LogAssertion("No callback defined, no thread created");
        m_running = false;
        return;
    }
    // The array starts zeroed and its last byte is never written, so a cut name stays terminated.
    std::strncpy(m_name, name != nullptr ? name : "SonqThread", kNameSize - 1);
    m_runnable = New<SonqThreadRunnable>(m_callback, m_callerData, m_argument, m_name);
    if (m_runnable == nullptr) {
        LogAssertion("Could not create runnable for thread");
        m_running = false;
        return;
    }
    if (!m_thread.Start(m_runnable, kPriority)) {
        m_running = false;
    }
}

SonqThread::~SonqThread() {
    Stop();
}

void SonqThread::Stop() {
    {
        MutexLock lock(m_mutex);
        m_active = false;
        m_running = false;
    }
    if (m_runnable != nullptr) {
        m_runnable->Stop();
        // The thread still uses the runnable until Join returns, so the delete must follow it.
        m_thread.Join();
        Delete(m_runnable);
        m_runnable = nullptr;
    }
}

bool SonqThread::IsRunning() {
    MutexLock lock(m_mutex);
    return m_running;
}

} // namespace sonq
