#pragma once

#include "vantor/memory/PoolAlloc.h"

#include <new>
#include <utility>

namespace sonq {

// Makes an engine object in memory of the engine's allocation hook; null when none can be had.
template <typename T, typename... Arguments> T* New(Arguments&&... arguments) {
    void* memory = SonqAlloc(sizeof(T), vantor::memory::EMH_DEFAULT);
    return memory != nullptr ? new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
}

// Destroys an object made by New and gives its memory back; nothing for null.
template <typename T> void Delete(T* object) {
    if (object != nullptr) {
        object->~T();
        PoolFree(object);
    }
}

} // namespace sonq
