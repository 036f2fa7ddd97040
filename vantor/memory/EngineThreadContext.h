#pragma once

#include <cstdint>

namespace vantor::core {

class ProcessBufferHeap;

// The engine's per-thread state: a framework thread-local variable, all zero when a thread starts.
// The engine uses its first field only.
struct EngineThreadContext {
    ProcessBufferHeap* processBufferHeap;
    uint32_t reserved[4];
};

// The calling thread's context; null on a thread the framework gave no copy (its thread-local keys
// are made when the main thread is initialised).
EngineThreadContext* getEngineThreadContext();

// The engine's thread start hook: gives the calling thread a process-buffer heap (no arena, fallback on)
// when it has none. The argument is not used.
void initThreadContext(void* unused = nullptr);
// The engine's thread end hook: destroys and frees the calling thread's heap.
void releaseThreadContext(void* unused = nullptr);

// The calling thread's heap; null when the thread has no context or the context has no heap yet.
ProcessBufferHeap* getProcessBufferHeap();

} // namespace vantor::core
