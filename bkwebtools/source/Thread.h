#pragma once

#include <atomic>

namespace bkwt {

// A joinable platform thread that runs a function with two pointer arguments. The name stays in the
// record. A started thread is always joined before its record goes, so nothing the thread still
// touches on its way out is freed under it.
class Thread {
public:
    using Function = void (*)(void* first, void* second);

    enum State : int {
        kCreated = 1, // also: the function has returned
        kRunning = 2,
        kFailed = 3,
    };

    Thread(Function function, void* first, void* second, const char* name);
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread with a priority level: 0 the policy's minimum, 1 halfway between the minimum
    // and the current priority, 2 the current one, 3 halfway to the maximum, 4 the maximum. Answers the
    // state after the start. A record that could not allocate its handle starts nothing.
    int Start(int priorityLevel);
    // Waits for a started thread.
    void Join();

    int GetState() const { return m_state.load(std::memory_order_acquire); }
    const char* GetName() const { return m_name; }

    // Computes the priority of a level from the policy's range and the current priority.
    static int PriorityForLevel(int level, int minimum, int current, int maximum);

private:
    struct Handle;
    static void* Entry(void* record);

    Function m_function;
    void* m_first;
    void* m_second;
    char* m_name = nullptr;
    std::atomic<int> m_state{kCreated};
    Handle* m_handle = nullptr;
};

// Sleeps for the milliseconds; answers 0.
int Sleep(int milliseconds);

} // namespace bkwt
