#pragma once

#include <cstdint>

namespace vantor::core {

class ProcessBufferHeap;

// The engine's record of one thread: a framework thread-local value, copied from one initial image when
// the framework attaches the thread and freed when it detaches it. Only its own thread touches it.
struct SThreadContext {
    // The thread's scratch heap, owned by the record; null until setUpThreadContext ran on the thread.
    ProcessBufferHeap* processBufferHeap;
    // The material renderer manager's open creation state of this thread, owned and managed by that
    // manager; null while none is open.
    void* creationState;
    // The id of a registered material renderer that a failed creation found under the requested name;
    // 0xFFFF means none.
    uint16_t existingId;
};

// The calling thread's record; null on a thread the framework never attached (its thread-local keys are
// made when the main thread is initialised).
SThreadContext* getThreadContext();

// The engine's thread start hook: gives the calling thread's record a heap (no arena, fallback on) unless
// it has one; the framework runs it at every attach. The argument is not used.
void setUpThreadContext(void* unused = nullptr);
// The engine's thread end hook: destroys and frees the calling thread's heap, reporting blocks still in use.
// The creation state is left to its manager.
void tearDownThreadContext(void* unused = nullptr);

// The calling thread's heap; null when the thread has no record or the record has no heap yet.
ProcessBufferHeap* getProcessBufferHeap();

} // namespace vantor::core
