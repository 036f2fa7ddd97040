#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor::core {

// Short-lived scratch blocks whose lifetimes nest like calls, taken from the calling thread's
// process-buffer heap (see ProcessBufferHeap). A block must be released on the thread that took it.
// Code that needs its blocks saves the fallback flag, sets it for its work and restores it afterwards.

// A block of at least size bytes; null when it does not fit and the fallback is off. A thread without
// a heap behaves like a heap without an arena whose fallback is on.
void* allocProcessBuffer(std::size_t size);
// Releases a block from the arena, gives any other non-null pointer to operator delete[].
void releaseProcessBuffer(void* pointer);
// Whether releasing the pointer now keeps the last-in, first-out order (ProcessBufferHeap::isLastBlock); true on
// a thread without a heap.
bool isLastProcessBuffer(const void* pointer);

void setProcessBufferFallback(bool fallback);
bool getProcessBufferFallback();

// 0 done, 1 blocks in use (nothing changed), 2 memory refused (no arena); see ProcessBufferHeap::setSize.
int setProcessBufferSize(uint32_t size);

// The arena the engine's start gives the starting thread.
constexpr uint32_t kEngineProcessBufferSize = 65536;

// The process buffers' start-up callback: on start the calling thread gets an arena of
// kEngineProcessBufferSize bytes (unless blocks are in use); on stop its arena is freed, blocks still
// in use being reported first.
void processBufferStartupCallback(bool starting);

} // namespace vantor::core
