#pragma once

#include "vantor/memory/E_MEMORY_HINT.h"

#include <cstddef>
#include <cstdint>

// The allocation entry points behind every operator new and delete of the program.
// Requests of up to 80 bytes take a block of the seven small-block pools, built on the first request;
// larger requests, and requests whose pool is full, go to the system heap. When the heap refuses memory
// the program ends with a message: no caller ever receives null from these entry points.

// A pool block or heap memory for the size; not cleared. The hint never changes where memory comes from.
void* CustomAlloc(std::size_t size, vantor::memory::E_MEMORY_HINT hint);
// A block of the pool that serves the size; null when the pools are not built, above 80 bytes or when full.
void* AllocFromMemoryPool(std::size_t size);
// True when a pool held the address (its block is free again, or was already free); false otherwise,
// and then nothing changed.
bool FreeFromMemoryPool(void* pointer);

// CustomAlloc, then the size in bytes set to zero.
void* VantorAlloc(std::size_t size, vantor::memory::E_MEMORY_HINT hint);
// Gives a pool block back to its pool and anything else to the system heap; null does nothing.
void VantorFree(void* pointer);

namespace vantor::memory {

class SmallBlockPools;

// False in builds with the VESK_SYSTEM_ALLOCATOR option, which send everything to the system heap.
bool usesMemoryPools();
// The test setting VESK_POOL_SHUFFLE=N (N runs of blocks, 1 to 4096): every pool of the engine and the
// audio engine hands its blocks out in another order (MemoryPool::shuffleHandOut) when it is built, so a
// run under it must do exactly what a run without it does, or an order of addresses decides something.
// 0 when unset or not such a number.
int32_t getPoolShuffleSetting();
// The program's small-block pools; null until the first request built them.
const SmallBlockPools* getSmallBlockPools();

// VantorAlloc that answers null instead of ending the program when the heap refuses (nothrow operators).
void* tryVantorAlloc(std::size_t size);
// CustomAlloc that answers null when the heap refuses: memory not cleared, for blocks that are written
// whole at once (decoded images). Released with VantorFree.
void* tryCustomAlloc(std::size_t size);
// Zero-filled system memory with the given alignment (a power of two), for over-aligned types. Null when
// the heap refuses and endOnFailure is false. Released with VantorFree.
void* allocateAligned(std::size_t size, std::size_t alignment, bool endOnFailure);

// Writes why the program cannot continue and ends it; used when the system heap refuses memory.
[[noreturn]] void reportOutOfMemory(std::size_t size);

} // namespace vantor::memory
