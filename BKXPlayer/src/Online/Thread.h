#pragma once

#include <atomic>
#include <thread>

// The library's worker-thread base: Start runs Init, then a thread that calls RunStep until it returns a
// negative value or Stop is asked; Stop joins the thread and runs OnStop.
class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Negative refuses the start.
    virtual int Init() = 0;
    // Negative ends the loop. Each step returns regularly, so that Stop can join.
    virtual int RunStep() = 0;
    virtual int OnStop() = 0;

    // 0, or -1 when Init refused or the thread could not be made.
    int Start();
    // 0 at once when a stop was already asked (a thread never started included); else asks the loop to
    // stop, joins the thread, runs OnStop and answers 0 (-1 when the join failed).
    int Stop();

    bool IsStopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }

private:
    void ThreadMain();

    std::thread m_threadHandle;
    std::atomic<bool> m_stopRequested{true};
};
