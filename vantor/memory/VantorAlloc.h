#pragma once

#include "vantor/memory/E_MEMORY_HINT.h"

#include <cstddef>

// The allocation and release hooks behind every operator new and delete of the program.
// VantorAlloc returns zero-filled memory; VantorFree accepts null.
void* VantorAlloc(std::size_t size, vantor::memory::E_MEMORY_HINT hint);
void VantorFree(void* pointer);
