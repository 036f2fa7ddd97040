#pragma once

#include "vantor/memory/E_MEMORY_HINT.h"

#include <cstddef>

// The audio engine's allocation functions. Requests of exactly 16,000 and 32,000 bytes (its stream
// buffers) take blocks of two pools of their own, built on the first request; every other request, and
// one whose pool is full, goes to CustomAlloc. Memory from these functions is not cleared.

void* PoolAlloc(std::size_t size);
// Gives a block back to its audio pool, and anything else to VantorFree.
void PoolFree(void* pointer);
void* SonqAlloc(std::size_t size, vantor::memory::E_MEMORY_HINT hint);
// The Ogg Vorbis decoder's entry: the source position is accepted and not used.
void* SonqAllocDebug(std::size_t size, const char* file, const char* function, int line);

namespace vantor::memory {

class LargeBlockPools;

// The audio engine's pools; null until its first request built them.
const LargeBlockPools* getLargeBlockPools();

} // namespace vantor::memory
