#include "vantor/memory/VantorAlloc.h"

#include <cstdio>
#include <cstdlib>

// First cut: the system heap, zero-filled. The small-block pools replace this.
void* VantorAlloc(std::size_t size, vantor::memory::E_MEMORY_HINT) {
    void* block = std::calloc(1, size == 0 ? 1 : size);
    if (block == nullptr) {
        std::fprintf(stderr, "VantorAlloc: out of memory (%zu bytes)\n", size);
        std::abort();
    }
    return block;
}

void VantorFree(void* pointer) { std::free(pointer); }
