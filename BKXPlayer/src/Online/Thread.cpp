/*
 * Runs a worker loop on a thread with a stop flag shared between the owner and the loop. The flag
 * starts true, meaning "not running"; Start lowers it just before making the thread, and Stop
 * raises it and joins. A loop that ends by itself leaves the flag false, so Stop still joins it
 * and runs OnStop.
 */
#include "BKXPlayer/src/Online/Thread.h"

#include "BKXPlayer/src/Online/XPApi.h"

#include <system_error>

Thread::~Thread() {
    // A derived worker stops its thread in its own destructor, while its steps can still run; this only
    // makes sure no thread outlives the object.
    m_stopRequested.store(true, std::memory_order_release);
    if (m_threadHandle.joinable()) {
        m_threadHandle.join();
    }
}

int Thread::Start() {
    if (Init() < 0) {
        return -1;
    }
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // ends the program.
    if (m_threadHandle.joinable()) {
        m_stopRequested.store(true, std::memory_order_release);
        m_threadHandle.join();
    }
    m_stopRequested.store(false, std::memory_order_release);
    try {
        m_threadHandle = std::thread(&Thread::ThreadMain, this);
    } catch (const std::system_error&) {
        m_stopRequested.store(true, std::memory_order_release);
        return -1;
    }
    return 0;
}

int Thread::Stop() {
    // The exchange lets just one of several callers go on to join and run OnStop.
    if (m_stopRequested.exchange(true, std::memory_order_acq_rel)) {
        return 0;
    }
    int result = 0;
    if (m_threadHandle.joinable()) {
        try {
            m_threadHandle.join();
        } catch (const std::system_error&) {
            result = -1;
        }
    }
    OnStop();
    return result;
}

void Thread::ThreadMain() {
    XP_API_LOG("PthredSelf: %d\n", static_cast<int>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    while (!m_stopRequested.load(std::memory_order_acquire) && RunStep() >= 0) {
    }
}
