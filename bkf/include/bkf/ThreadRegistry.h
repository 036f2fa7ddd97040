#pragma once

#include "bkf/RecursiveSpinLock.h"
#include "bkf/SpinLock.h"
#include "bkf/Thread.h"

#include <pthread.h>

#include <atomic>

namespace bkf {

using ThreadCallback = void (*)(void* argument);

// Knows every running framework thread and every adopted one, runs the thread-local set-up and the
// registered start and end callbacks on each, and records the render thread. Part of the global
// object. Holds at most 16 threads at once: starting or adopting more is refused.
class ThreadRegistry {
public:
    static constexpr int kMaxThreads = 16;
    static constexpr int kMaxCallbacks = 16;

    ThreadRegistry(); // the constructing thread becomes the main record
    ~ThreadRegistry();
    ThreadRegistry(const ThreadRegistry&) = delete;
    ThreadRegistry& operator=(const ThreadRegistry&) = delete;

    // The calling thread's record; a thread the framework did not start is adopted (its record is
    // made, its start work runs, and its end work runs when it exits). Null when the registry is full.
    Thread* GetCurrentThread();

    // The index of the first free entry, or -1 when all 16 are taken.
    int AddCallbacks(ThreadCallback start, ThreadCallback end, void* argument);
    // Frees every entry (tests start from an empty table).
    void ClearCallbacks();

    // The calling thread becomes the render thread; keys are made for the thread-local variables;
    // the calling thread's start work runs.
    void InitMainThread();
    // The calling thread's end work; all thread-local keys deleted; no render thread.
    void Shutdown();

    // Thread-local copies where missing, then the start callbacks in entry order.
    void RunThreadStartWork();
    // End callbacks from the last entry to the first, thread-local copies freed, the thread's shared
    // GL context released.
    void RunThreadEndWork();
    // The end work, unless it already ran on this thread since its last start work: a thread's own
    // exit runs it this way, so that it runs once also when the thread shut the registry down itself.
    void RunPendingThreadEndWork();

    void SetRenderThread(pthread_t thread) { m_renderThread.store(thread, std::memory_order_release); }
    void ClearRenderThread() { m_renderThread.store(pthread_t{}, std::memory_order_release); }
    bool IsRenderThread() const;
    bool HasRenderThread() const { return m_renderThread.load(std::memory_order_acquire) != pthread_t{}; }

    int GetThreadCount();
    Thread& GetMainRecord() { return m_mainRecord; }

private:
    friend class Thread;
    friend struct AdoptedThreadExit;

    struct CallbackEntry {
        std::atomic<ThreadCallback> start{nullptr};
        std::atomic<ThreadCallback> end{nullptr};
        std::atomic<void*> argument{nullptr};
    };

    // The registry lock is recursive per thread: an owner and a depth beside a spin lock.
    void Lock();
    void Unlock();

    // A place for a thread about to start, so that its body always finds room in the list.
    bool ReserveSlot();
    void CancelReservation();
    void AddStarted(Thread* thread);
    void Remove(Thread* thread);
    void ReleaseAdopted(Thread* record);

    RecursiveSpinLock m_lock;
    std::atomic<pthread_t> m_renderThread{};
    Thread m_mainRecord;
    Thread* m_threads[kMaxThreads] = {};
    int m_threadCount = 0;
    int m_reserved = 0;
    Thread* m_adopted[kMaxThreads] = {};
    int m_adoptedCount = 0;
    SpinLock m_callbackLock;
    CallbackEntry m_callbacks[kMaxCallbacks];
};

// True when the calling thread is the recorded render thread.
bool IsRenderThread();
// True when a render thread is recorded.
bool HasRenderThread();

} // namespace bkf
