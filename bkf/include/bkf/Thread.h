#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace bkf {

// An object whose Run a framework thread calls.
class Runnable {
public:
    virtual ~Runnable() = default;
    virtual void Run() = 0;
};

// The framework's thread: started and joined explicitly, with a minimum stack size and a priority.
// While its body runs it is listed in the thread registry, and the registered thread-local variables
// and start/end callbacks run around its Run. A stopped thread may be started again.
class Thread : public Runnable {
public:
    enum State : int { kStarting = 0, kRunning = 1, kStopped = 3 };
    static constexpr int kDefaultPriority = 31;
    static constexpr int kMaxLocals = 3;

    // The platform part: the platform thread and its priority.
    class Impl {
    public:
        explicit Impl(Thread* owner) : m_owner(owner) {}
        virtual ~Impl() = default;
        Impl(const Impl&) = delete;
        Impl& operator=(const Impl&) = delete;

        // Clamps to the range of the thread's scheduling policy, records and applies it (best effort).
        virtual void SetPriority(int priority);

        // Creates a joinable platform thread running the thread body; applies the priority on success.
        bool Start(int priority, uint32_t stackSize);
        // Waits for the platform thread; nothing for the main record, an adopted record or no thread.
        void Join();

        pthread_t GetHandle() const { return m_handle.load(std::memory_order_acquire); }
        bool HasHandle() const { return m_hasHandle.load(std::memory_order_acquire); }
        bool IsMain() const { return m_main; }
        int GetPriority() const { return m_priority; }

        // The stack actually requested from the platform for a given minimum (0: platform default).
        static uint32_t EffectiveStackSize(uint32_t requested);

    private:
        friend class ThreadRegistry;

        // Written by the creator once the platform thread exists and, the same values, by the new thread
        // itself first thing (under the registry lock): its start work must find its own record before
        // the creator may have returned from pthread_create.
        void SetHandle(pthread_t handle) {
            m_handle.store(handle, std::memory_order_release);
            m_hasHandle.store(true, std::memory_order_release);
        }

        Thread* m_owner;
        std::atomic<pthread_t> m_handle{};
        std::atomic<bool> m_hasHandle{false};
        bool m_main = false;
        int m_priority = 0;
    };

    // 0 means the platform's default stack; other sizes are minimums.
    explicit Thread(uint32_t stackSize = 0);
    // Joins. A class that replaces Run joins in its own destructor as well: by the time this one
    // runs, the derived part the running thread may still use is already gone.
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The thread body; empty in the base.
    void Run() override {}

    // Runs this thread's own Run, or the given runnable's. False when the platform thread could not
    // be created, the registry has no room for another thread, or the thread is still running.
    bool Start(int priority = kDefaultPriority);
    bool Start(Runnable* runnable, int priority = kDefaultPriority);
    void Join();

    int GetState() const { return m_state.load(std::memory_order_acquire); }
    uint32_t GetStackSize() const { return m_stackSize; }
    int GetPriority() const { return m_priority; }
    bool IsAdopted() const { return m_adopted; }
    // True when called on this object's platform thread, from the first step of its body on.
    bool IsCurrentThread() const { return m_impl.HasHandle() && pthread_equal(m_impl.GetHandle(), pthread_self()); }
    Impl& GetImpl() { return m_impl; }
    const Impl& GetImpl() const { return m_impl; }

    // The calling thread's key/value table of up to three pairs. SetLocal answers the previous value
    // (null when the key was absent); a null value removes a present key and stores an absent one.
    static void* SetLocal(uint32_t key, void* value);
    static void* GetLocal(uint32_t key);

    // Sleeps the given milliseconds; 0 sleeps one microsecond.
    static void SleepMs(unsigned int milliseconds);
    static void Yield();

private:
    friend class ThreadRegistry;
    struct LocalPair {
        uint32_t key = 0;
        void* value = nullptr;
    };

    static void* Body(void* thread);

    Runnable* m_runnable = nullptr;
    uint32_t m_stackSize;
    std::atomic<int> m_state{kStopped};
    int m_priority = 0;
    bool m_adopted = false;
    LocalPair m_locals[kMaxLocals];
    int m_localCount = 0;
    Impl m_impl;
};

// A thread whose stack size is fixed by its type (the asynchronous reader, the physics worker).
template <uint32_t StackSize> class ThreadT : public Thread {
public:
    ThreadT() : Thread(StackSize) {}
};

} // namespace bkf
