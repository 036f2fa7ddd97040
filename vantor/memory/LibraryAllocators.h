#pragma once

#include "vantor/memory/E_MEMORY_HINT.h"

#include <cstddef>

// The allocation hooks handed to the libraries inside the program. Each pair behaves exactly like
// VantorAlloc and VantorFree (pools, heap fallback, zero fill); extra arguments are accepted and not used.
// Their signatures are the ones the libraries' setters take:
//   pugi::set_memory_management_functions(PugiAlloc, PugiFree);
//   btAlignedAllocSetCustom(BulletAlloc, BulletFree);   (Bullet's aligned allocation calls these)

void* PugiAlloc(std::size_t size);
void PugiFree(void* pointer);

void* BulletAlloc(std::size_t size);
void BulletFree(void* pointer);

// The HTTP library's pair; it passes its own hint and the source position of the request (file, function
// and line only label the allocation). Null, rather than the end of the program, when no memory is left.
void* VantorAllocDebug(std::size_t size, vantor::memory::E_MEMORY_HINT hint, const char* file, const char* function,
                       int line);
void VantorFreeDebug(void* pointer);

// The framework's file streams, for the buffer of a whole-file checksum test.
void* BkfAlloc(std::size_t size);
void BkfFree(void* pointer);

// The Lua state's allocator (the lua_Alloc signature): straight on the system heap, not through the pools.
// A new size of 0 frees the block and answers null; otherwise the block is resized (or made, when null).
void* LuaAlloc(void* userData, void* block, std::size_t oldSize, std::size_t newSize);
