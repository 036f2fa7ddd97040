/*
 * Runs a function on a pthread and keeps a state that callers can poll. Start marks the record
 * running, creates the thread and then adjusts its priority; Entry calls the function and puts the
 * state back to kCreated. Join clears the joinable flag that Start checks, so a record runs one
 * thread at a time and must be joined before it can start again.
 */
#include "bkwebtools/source/Memory.h"
#include "bkwebtools/source/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstring>

namespace bkwt {

struct Thread::Handle {
    pthread_t thread{};
    bool joinable = false;
};

Thread::Thread(Function function, void* first, void* second, const char* name)
    : m_function(function), m_first(first), m_second(second) {
    const char* text = name != nullptr ? name : "";
    const std::size_t length = std::strlen(text);
    m_name = static_cast<char*>(Allocate(length + 1, "Thread"));
    if (m_name != nullptr) {
        std::memcpy(m_name, text, length);
    }
    m_handle = New<Handle>("Thread", SourcePosition::Here());
    if (m_handle == nullptr) {
        m_state.store(kFailed, std::memory_order_release);
    }
}

Thread::~Thread() {
    Join();
    Delete(m_handle);
    Free(m_name);
}

// The state is stored after the function has returned, so the record must outlive the thread; the
// join in the destructor ensures that.
void* Thread::Entry(void* record) {
    auto* thread = static_cast<Thread*>(record);
    thread->m_function(thread->m_first, thread->m_second);
    thread->m_state.store(kCreated, std::memory_order_release);
    return nullptr;
}

// Halfway levels use integer division: with minimum 1, current 50 and maximum 99, level 1 gives 25
// and level 3 gives 74.
int Thread::PriorityForLevel(int level, int minimum, int current, int maximum) {
    switch (level) {
    case 0:
        return minimum;
    case 1:
        return (minimum + current) / 2;
    case 3:
        return (current + maximum) / 2;
    case 4:
        return maximum;
    default:
        return current;
    }
}

int Thread::Start(int priorityLevel) {
    if (m_handle == nullptr || m_handle->joinable) {
        return GetState();
    }
    // Running before the thread exists, so that a quick function's end is never overwritten.
    m_state.store(kRunning, std::memory_order_release);
    if (pthread_create(&m_handle->thread, nullptr, Entry, this) != 0) {
        m_state.store(kFailed, std::memory_order_release);
        return kFailed;
    }
    m_handle->joinable = true;
    if (priorityLevel != 2) {
        int policy = 0;
        sched_param parameters{};
        if (pthread_getschedparam(m_handle->thread, &policy, &parameters) == 0) {
            parameters.sched_priority = PriorityForLevel(priorityLevel, sched_get_priority_min(policy),
                                                         parameters.sched_priority, sched_get_priority_max(policy));
            // Best effort: an unprivileged process may not change its threads' priorities.
            pthread_setschedparam(m_handle->thread, policy, &parameters);
        }
    }
    return kRunning;
}

void Thread::Join() {
    // The flag keeps a second call, such as the destructor's after an explicit Join, from joining
    // the same thread twice, which POSIX leaves undefined.
    if (m_handle != nullptr && m_handle->joinable) {
        pthread_join(m_handle->thread, nullptr);
        m_handle->joinable = false;
    }
}

int Sleep(int milliseconds) {
    if (milliseconds > 0) {
        usleep(static_cast<useconds_t>(milliseconds) * 1000u);
    }
    return 0;
}

} // namespace bkwt
