#pragma once

#include "sonq/src/SonqMemory.h"

#include <cstddef>

namespace sonq {

// The base of the classes whose objects pass between the engine and the code around it: output drivers,
// file systems and their files, streams, decoders, their cursors and the engine's table objects. Such an
// object is made by New or NewPooled, in the engine's memory, and ended by Delete, whichever side made it.
// Plain new and delete on these classes do not compile, so no object is made by one allocator and freed
// by another (on the system heap that frees memory the heap never gave).
class EngineAllocated {
public:
    static void* operator new(std::size_t size) = delete;
    static void* operator new[](std::size_t size) = delete;
    static void operator delete[](void* memory) = delete;

protected:
    EngineAllocated() = default;
    ~EngineAllocated() = default;

    // Only a class's own virtual destructor names it; it frees what New and NewPooled gave, as Delete does.
    static void operator delete(void* memory) { PooledFree(memory); }
};

} // namespace sonq
