/*
 * Keeps a table of the threads the library knows: the main thread, the threads it starts and
 * foreign threads adopted on their first GetCurrentThread call. Table, counts and reservations
 * change under one lock, while the callback entries and the list of thread-local variables are
 * read without it. A started thread reserves a place first and turns it into an entry once it
 * runs. Start work gives a thread its copies of the variables and calls the start callbacks; end
 * work undoes this. InitMainThread must create the keys before copies can exist, and Shutdown
 * deletes them last.
 */
#include "bkf/ThreadRegistry.h"

#include "bkf/App.h"
#include "bkf/Globals.h"
#include "bkf/ThreadLocal.h"

#include <cstdlib>
#include <cstring>

namespace bkf {

namespace {

// Head of a linked list threaded through the variables' own next fields. Nothing is copied, so a
// variable must stay alive as long as the list is walked.
std::atomic<ThreadLocalVariable*> g_threadLocals{nullptr};

int CurrentPriority() {
    int policy = 0;
    sched_param parameters{};
    return pthread_getschedparam(pthread_self(), &policy, &parameters) == 0 ? parameters.sched_priority : 0;
}

} // namespace

ThreadLocalVariable* GetThreadLocalList() {
    return g_threadLocals.load(std::memory_order_acquire);
}

void AddThreadLocal(ThreadLocalVariable* variable) {
    ThreadLocalVariable* head = g_threadLocals.load(std::memory_order_acquire);
    // A failed exchange loads the current head into head, so next has to be set again on each try;
    // otherwise a variable added meanwhile would drop out of the list.
    do {
        variable->next = head;
    } while (!g_threadLocals.compare_exchange_weak(head, variable, std::memory_order_acq_rel));
}

// Runs the end work of an adopted thread when it exits, and takes its record out of the registry,
// so that a finished thread neither keeps a place nor leaves its copies behind.
struct AdoptedThreadExit {
    ThreadRegistry* registry = nullptr;
    Thread* record = nullptr;
    ~AdoptedThreadExit() {
        if (record != nullptr) {
            registry->ReleaseAdopted(record);
        }
    }
};

namespace {
// Filled by GetCurrentThread on adoption. In other threads record stays null and the destructor
// does nothing.
thread_local AdoptedThreadExit t_adoptedExit;
// Set by the calling thread's start work and cleared by its end work: a thread whose end work already
// ran (an adopted thread that destroyed the application) does not run it again when it exits.
thread_local bool t_endWorkPending = false;
} // namespace

// Has to run on the main thread, because pthread_self() is recorded as the main handle.
ThreadRegistry::ThreadRegistry() {
    Thread::Impl& main = m_mainRecord.m_impl;
    main.SetHandle(pthread_self());
    main.m_main = true;
    main.m_priority = CurrentPriority();
    m_mainRecord.m_priority = main.m_priority;
    m_mainRecord.m_state.store(Thread::kRunning, std::memory_order_release);
    m_threads[m_threadCount++] = &m_mainRecord;
}

ThreadRegistry::~ThreadRegistry() {
    Lock();
    for (int i = 0; i < m_threadCount; ++i) {
        Thread* thread = m_threads[i];
        if (thread != &m_mainRecord && !thread->m_adopted) {
            thread->Join();
        }
    }
    m_threadCount = 0;
    // Adopted records were allocated in GetCurrentThread and belong to the registry, unlike the
    // other entries of m_threads.
    for (int i = 0; i < m_adoptedCount; ++i) {
        delete m_adopted[i];
    }
    m_adoptedCount = 0;
    Unlock();
}

void ThreadRegistry::Lock() {
    m_lock.Lock();
}

void ThreadRegistry::Unlock() {
    m_lock.Unlock();
}

// Claims a place before the thread exists. With one place left, the first caller gets it and a
// second is refused even though the first thread is not running yet. Each success must be settled
// by one AddStarted or CancelReservation call.
bool ThreadRegistry::ReserveSlot() {
    Lock();
    const bool room = m_threadCount + m_reserved < kMaxThreads;
    if (room) {
        ++m_reserved;
    }
    Unlock();
    return room;
}

void ThreadRegistry::CancelReservation() {
    Lock();
    --m_reserved;
    Unlock();
}

// Must be called on the new thread itself, since it stores pthread_self(). The reservation becomes
// an entry under one lock, so the sum that ReserveSlot tests stays the same.
void ThreadRegistry::AddStarted(Thread* thread) {
    Lock();
    thread->m_impl.SetHandle(pthread_self());
    --m_reserved;
    m_threads[m_threadCount++] = thread;
    Unlock();
}

void ThreadRegistry::Remove(Thread* thread) {
    Lock();
    for (int i = 0; i < m_threadCount; ++i) {
        if (m_threads[i] == thread) {
            // The last entry fills the gap, so order is not kept: removing A from main, A, B, C
            // leaves main, C, B.
            m_threads[i] = m_threads[--m_threadCount];
            m_threads[m_threadCount] = nullptr;
            break;
        }
    }
    Unlock();
}

Thread* ThreadRegistry::GetCurrentThread() {
    const pthread_t self = pthread_self();
    Lock();
    for (int i = 0; i < m_threadCount; ++i) {
        const Thread::Impl& impl = m_threads[i]->m_impl;
        if (impl.HasHandle() && pthread_equal(impl.GetHandle(), self)) {
            Thread* found = m_threads[i];
            Unlock();
            return found;
        }
    }
    // Reserved places count as taken, so adoption cannot use one promised to a thread about to
    // start. The caller gets null when there is no room.
    if (m_threadCount + m_reserved >= kMaxThreads || m_adoptedCount >= kMaxThreads) {
        Unlock();
        return nullptr;
    }
    Thread* record = new Thread(0);
    record->m_adopted = true;
    record->m_state.store(Thread::kRunning, std::memory_order_release);
    record->m_impl.SetHandle(self);
    record->m_impl.m_priority = CurrentPriority();
    record->m_priority = record->m_impl.m_priority;
    record->m_runnable = nullptr;
    m_threads[m_threadCount++] = record;
    m_adopted[m_adoptedCount++] = record;
    t_adoptedExit.registry = this;
    t_adoptedExit.record = record;
    Unlock();
    // Runs after the record is in the table and the lock is released: a start callback that calls
    // GetCurrentThread finds this record instead of adopting the thread again.
    RunThreadStartWork();
    return record;
}

void ThreadRegistry::ReleaseAdopted(Thread* record) {
    // Comes before Remove so that end callbacks still find the thread's record; without it
    // GetCurrentThread would adopt the exiting thread anew.
    RunPendingThreadEndWork();
    Lock();
    // Remove takes the lock a second time on this thread, so m_lock must allow nested locking.
    Remove(record);
    for (int i = 0; i < m_adoptedCount; ++i) {
        if (m_adopted[i] == record) {
            m_adopted[i] = m_adopted[--m_adoptedCount];
            m_adopted[m_adoptedCount] = nullptr;
            break;
        }
    }
    Unlock();
    delete record;
}

// Returns the index of the first free entry, or -1 when all are taken. Threads whose start work
// has already run do not get the start callback afterwards.
int ThreadRegistry::AddCallbacks(ThreadCallback start, ThreadCallback end, void* argument) {
    ScopedLock<SpinLock> hold(m_callbackLock);
    for (int i = 0; i < kMaxCallbacks; ++i) {
        CallbackEntry& entry = m_callbacks[i];
        if (entry.start.load(std::memory_order_acquire) == nullptr) {
            // The start callback is written last: it marks the entry as used for lock-free readers.
            entry.argument.store(argument, std::memory_order_relaxed);
            entry.end.store(end, std::memory_order_relaxed);
            entry.start.store(start, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void ThreadRegistry::ClearCallbacks() {
    ScopedLock<SpinLock> hold(m_callbackLock);
    for (CallbackEntry& entry : m_callbacks) {
        entry.start.store(nullptr, std::memory_order_release);
        entry.end.store(nullptr, std::memory_order_release);
        entry.argument.store(nullptr, std::memory_order_release);
    }
}

void ThreadRegistry::RunThreadStartWork() {
    t_endWorkPending = true;
    for (ThreadLocalVariable* variable = GetThreadLocalList(); variable != nullptr; variable = variable->next) {
        // A copy that is already there is kept, so running the start work twice neither leaks it
        // nor resets its value.
        if (!variable->hasKey || pthread_getspecific(variable->key) != nullptr) {
            continue;
        }
        // At least one byte is requested, because calloc may return null for size 0 and the
        // variable would then seem to have no copy. Without an initial value the copy stays
        // zeroed.
        void* copy = std::calloc(1, variable->size > 0 ? variable->size : 1);
        if (copy != nullptr && variable->initialValue != nullptr) {
            std::memcpy(copy, variable->initialValue, variable->size);
        }
        pthread_setspecific(variable->key, copy);
    }
    for (CallbackEntry& entry : m_callbacks) {
        if (ThreadCallback start = entry.start.load(std::memory_order_acquire)) {
            start(entry.argument.load(std::memory_order_relaxed));
        }
    }
}

void ThreadRegistry::RunPendingThreadEndWork() {
    if (t_endWorkPending) {
        RunThreadEndWork();
    }
}

void ThreadRegistry::RunThreadEndWork() {
    t_endWorkPending = false;
    // Entries are walked backwards, so callbacks end in the reverse order of their start. They run
    // before the copies are freed and can still use them.
    for (int i = kMaxCallbacks - 1; i >= 0; --i) {
        CallbackEntry& entry = m_callbacks[i];
        if (entry.start.load(std::memory_order_acquire) == nullptr) {
            continue;
        }
        if (ThreadCallback end = entry.end.load(std::memory_order_relaxed)) {
            end(entry.argument.load(std::memory_order_relaxed));
        }
    }
    for (ThreadLocalVariable* variable = GetThreadLocalList(); variable != nullptr; variable = variable->next) {
        if (variable->hasKey) {
            // The keys have no destructor function, so the copy is freed here. Setting null
            // afterwards keeps the freed pointer from being read and lets later start work
            // allocate again.
            std::free(pthread_getspecific(variable->key));
            pthread_setspecific(variable->key, nullptr);
        }
    }
    if (App* app = App::GetInstance()) {
        app->ReleaseCurrentContext();
    }
}

void ThreadRegistry::InitMainThread() {
    SetRenderThread(pthread_self());
    for (ThreadLocalVariable* variable = GetThreadLocalList(); variable != nullptr; variable = variable->next) {
        // If key creation fails, hasKey stays false and start and end work pass over the variable.
        if (!variable->hasKey && pthread_key_create(&variable->key, nullptr) == 0) {
            variable->hasKey = true;
        }
    }
    RunThreadStartWork();
}

void ThreadRegistry::Shutdown() {
    // Frees this thread's copies while the keys still exist; pthread_key_delete frees nothing, and
    // the pointers could not be fetched afterwards.
    RunThreadEndWork();
    for (ThreadLocalVariable* variable = GetThreadLocalList(); variable != nullptr; variable = variable->next) {
        if (variable->hasKey) {
            pthread_key_delete(variable->key);
            variable->hasKey = false;
        }
    }
    ClearRenderThread();
}

bool ThreadRegistry::IsRenderThread() const {
    const pthread_t render = m_renderThread.load(std::memory_order_acquire);
    // A zero handle stands for no render thread, so it is ruled out before the comparison.
    return render != pthread_t{} && pthread_equal(render, pthread_self());
}

int ThreadRegistry::GetThreadCount() {
    Lock();
    const int count = m_threadCount;
    Unlock();
    return count;
}

bool IsRenderThread() {
    return GetGlobals()->threadRegistry.IsRenderThread();
}

bool HasRenderThread() {
    return GetGlobals()->threadRegistry.HasRenderThread();
}

} // namespace bkf
