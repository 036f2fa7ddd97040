#pragma once

#include <pthread.h>

#include <cstdint>

namespace bkf {

// A variable of which every framework or adopted thread gets its own copy, made from the initial
// value when the thread starts (or is adopted) and freed when it ends. Descriptors live for the
// whole process; register them before the main thread is initialised.
struct ThreadLocalVariable {
    ThreadLocalVariable* next = nullptr;
    const void* initialValue = nullptr;
    uint32_t size = 0;
    pthread_key_t key{};
    bool hasKey = false;

    // The calling thread's copy; null before the thread's start work or after its end work.
    void* Get() const { return hasKey ? pthread_getspecific(key) : nullptr; }
};

// The head of the process-wide list of registered variables.
ThreadLocalVariable* GetThreadLocalList();
void AddThreadLocal(ThreadLocalVariable* variable);

} // namespace bkf
