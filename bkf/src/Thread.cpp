/*
 * Runs a Runnable on a pthread and keeps its state, registry entry and per-thread values. Start
 * reserves a registry slot, marks the thread kStarting and creates the pthread; Body registers it,
 * goes through the start work, Run and the end work, and removes it. The state becomes kStopped
 * before the end work, so only Join tells that the platform thread is finished.
 */
#include "bkf/Thread.h"

#include "bkf/Globals.h"
#include "bkf/ThreadRegistry.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <sched.h>
#include <time.h>

namespace bkf {

namespace {

// Stacks are never smaller than this, whatever the caller asks: the framework's own work around
// Run (callbacks, formatting into 1 KB buffers, the engine's thread context) needs room, and
// sanitizer builds need much more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint32_t kMinimumStack = 1024u * 1024u;
#else
constexpr uint32_t kMinimumStack = 64u * 1024u;
#endif

ThreadRegistry& Registry() {
    return GetGlobals()->threadRegistry;
}

} // namespace

// A request of 0 keeps the platform's default size. Others are raised to the minimums and rounded
// up to whole pages: with 4096-byte pages and the 64 KB minimum, 100000 becomes 102400. The sum is
// done in 64 bits, and a result past 32 bits falls back to the last whole page below that limit.
uint32_t Thread::Impl::EffectiveStackSize(uint32_t requested) {
    if (requested == 0) {
        return 0;
    }
    uint64_t size = requested;
    const uint64_t platformMinimum = static_cast<uint64_t>(PTHREAD_STACK_MIN);
    size = size < platformMinimum ? platformMinimum : size;
    size = size < kMinimumStack ? kMinimumStack : size;
    const long page = sysconf(_SC_PAGESIZE);
    const uint64_t pageSize = page > 0 ? static_cast<uint64_t>(page) : 4096u;
    size = (size + pageSize - 1) / pageSize * pageSize;
    return size > UINT32_MAX ? UINT32_MAX / pageSize * pageSize : static_cast<uint32_t>(size);
}

// Clamps to the range of the thread's current policy; for SCHED_OTHER on Linux that is 0 to 0.
// Without a handle it acts on the calling thread, so Start stores the new handle first.
void Thread::Impl::SetPriority(int priority) {
    int policy = SCHED_OTHER;
    sched_param parameters{};
    const pthread_t thread = HasHandle() ? GetHandle() : pthread_self();
    if (pthread_getschedparam(thread, &policy, &parameters) != 0) {
        m_priority = priority;
        return;
    }
    const int lowest = sched_get_priority_min(policy);
    const int highest = sched_get_priority_max(policy);
    priority = priority < lowest ? lowest : priority > highest ? highest : priority;
    m_priority = priority;
    parameters.sched_priority = priority;
    pthread_setschedparam(thread, policy, &parameters); // best effort
}

bool Thread::Impl::Start(int priority, uint32_t stackSize) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
    const uint32_t stack = EffectiveStackSize(stackSize);
    if (stack != 0) {
        pthread_attr_setstacksize(&attributes, stack);
    }
    pthread_t handle{};
    const bool created = pthread_create(&handle, &attributes, &Thread::Body, m_owner) == 0;
    pthread_attr_destroy(&attributes);
    if (!created) {
        return false;
    }
    SetHandle(handle);
    SetPriority(priority);
    return true;
}

// Joining or detaching clears the handle, so a later call does nothing.
void Thread::Impl::Join() {
    if (!HasHandle() || m_main || m_owner->m_adopted) {
        return;
    }
    const pthread_t handle = GetHandle();
    if (!pthread_equal(handle, pthread_self())) {
        pthread_join(handle, nullptr);
    } else {
        pthread_detach(handle); // a thread ending its own object: nobody else can join it
    }
    m_hasHandle.store(false, std::memory_order_release);
}

Thread::Thread(uint32_t stackSize) : m_stackSize(stackSize), m_impl(this) {}

// The derived part is already gone here, so a subclass whose Run uses its own members must be
// joined before this.
Thread::~Thread() {
    Join();
}

bool Thread::Start(int priority) {
    return Start(this, priority);
}

bool Thread::Start(Runnable* runnable, int priority) {
    // A platform thread that has not finished its run is never started a second time.
    if (m_impl.HasHandle() && GetState() != kStopped) {
        return false;
    }
    // A previous run has ended; collect its platform thread before making a new one.
    m_impl.Join();
    if (!Registry().ReserveSlot()) {
        return false;
    }
    m_runnable = runnable != nullptr ? runnable : this;
    m_priority = priority;
    // Stored before the pthread exists; afterwards it could overwrite the kRunning set by Body.
    m_state.store(kStarting, std::memory_order_release);
    if (!m_impl.Start(priority, m_stackSize)) {
        Registry().CancelReservation();
        return false;
    }
    return true;
}

void Thread::Join() {
    m_impl.Join();
}

void* Thread::Body(void* argument) {
    Thread* thread = static_cast<Thread*>(argument);
    ThreadRegistry& registry = Registry();
    thread->m_state.store(kRunning, std::memory_order_release);
    registry.AddStarted(thread);
    registry.RunThreadStartWork();
    SleepMs(10);
    thread->m_runnable->Run();
    thread->m_state.store(kStopped, std::memory_order_release);
    registry.RunPendingThreadEndWork();
    registry.Remove(thread);
    return nullptr;
}

// Returns the key's former value, or null if it had none. A null value removes an existing pair by
// moving the last one into its place: A, B, C without A becomes C, B. Only the calling thread's
// own table is touched, so no lock is taken.
void* Thread::SetLocal(uint32_t key, void* value) {
    Thread* thread = Registry().GetCurrentThread();
    if (thread == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < thread->m_localCount; ++i) {
        LocalPair& pair = thread->m_locals[i];
        if (pair.key != key) {
            continue;
        }
        void* previous = pair.value;
        if (value != nullptr) {
            pair.value = value;
        } else {
            pair = thread->m_locals[--thread->m_localCount]; // the last pair takes its place
        }
        return previous;
    }
    if (thread->m_localCount < kMaxLocals) {
        thread->m_locals[thread->m_localCount++] = LocalPair{key, value};
    }
    return nullptr;
}

void* Thread::GetLocal(uint32_t key) {
    Thread* thread = Registry().GetCurrentThread();
    if (thread == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < thread->m_localCount; ++i) {
        if (thread->m_locals[i].key == key) {
            return thread->m_locals[i].value;
        }
    }
    return nullptr;
}

// Splits the time because tv_nsec must stay below one second: 2500 ms is 2 s and 500000000 ns. A
// request of 0 still sleeps, for a microsecond.
void Thread::SleepMs(unsigned int milliseconds) {
    timespec duration{};
    if (milliseconds == 0) {
        duration.tv_nsec = 1000;
    } else {
        duration.tv_sec = milliseconds / 1000;
        duration.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    }
    // Resume after a signal with the time that remains.
    while (nanosleep(&duration, &duration) != 0 && errno == EINTR) {
    }
}

void Thread::Yield() {
    sched_yield();
}

} // namespace bkf
