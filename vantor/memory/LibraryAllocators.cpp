#include "vantor/memory/LibraryAllocators.h"

#include "vantor/memory/VantorAlloc.h"

#include <cstdlib>

void* PugiAlloc(std::size_t size) {
    return VantorAlloc(size, vantor::memory::EMH_DEFAULT);
}
void PugiFree(void* pointer) {
    VantorFree(pointer);
}

void* BulletAlloc(std::size_t size) {
    return VantorAlloc(size, vantor::memory::EMH_DEFAULT);
}
void BulletFree(void* pointer) {
    VantorFree(pointer);
}

void* VantorAllocDebug(std::size_t size, vantor::memory::E_MEMORY_HINT, const char*, const char*, int) {
    // The hint never changes where memory comes from.
    return vantor::memory::tryVantorAlloc(size);
}
void VantorFreeDebug(void* pointer) {
    VantorFree(pointer);
}

void* BkfAlloc(std::size_t size) {
    return VantorAlloc(size, vantor::memory::EMH_DEFAULT);
}
void BkfFree(void* pointer) {
    VantorFree(pointer);
}

void* LuaAlloc(void*, void* block, std::size_t, std::size_t newSize) {
    if (newSize == 0) {
        std::free(block);
        return nullptr;
    }
    // realloc of null is malloc, so a block Lua announces with an old size of 0 is never lost.
    return std::realloc(block, newSize);
}
