#pragma once

#include "sonq/src/ObjectPools.h"

#include "vantor/memory/PoolAlloc.h"

#include <cstddef>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace sonq {

// Memory for what a voice makes while the game plays: a block of the voice pools, else the engine's
// allocation hook; null when neither has one (ObjectPools.h).
inline void* PooledAlloc(std::size_t size) {
    void* block = ObjectPools::Take(size);
    return block != nullptr ? block : SonqAlloc(size, vantor::memory::EMH_DEFAULT);
}

// Gives back memory of PooledAlloc, SonqAlloc or PoolAlloc, wherever it came from; nothing for null.
inline void PooledFree(void* memory) {
    if (!ObjectPools::GiveBack(memory)) {
        PoolFree(memory);
    }
}

// Makes an engine object in memory of the engine's allocation hook; null when none can be had.
template <typename T, typename... Arguments> T* New(Arguments&&... arguments) {
    void* memory = SonqAlloc(sizeof(T), vantor::memory::EMH_DEFAULT);
    return memory != nullptr ? ::new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
}

// The same in memory of the voice pools, for what a voice makes while the game plays.
template <typename T, typename... Arguments> T* NewPooled(Arguments&&... arguments) {
    void* memory = PooledAlloc(sizeof(T));
    return memory != nullptr ? ::new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
}

// Destroys an object made by New or NewPooled and gives its memory back; nothing for null.
template <typename T> void Delete(T* object) {
    if (object != nullptr) {
        object->~T();
        PooledFree(object);
    }
}

// Owns an object of New or NewPooled: std::unique_ptr<T, sonq::Deleter> ends it with Delete.
struct Deleter {
    template <typename T> void operator()(T* object) const { Delete(object); }
};

// The standard containers' allocator over the voice pools.
template <typename T> class PooledAllocator {
public:
    using value_type = T;
    PooledAllocator() = default;
    template <typename U> PooledAllocator(const PooledAllocator<U>& /*other*/) {}
    T* allocate(std::size_t count) {
        void* memory = count <= static_cast<std::size_t>(-1) / sizeof(T) ? PooledAlloc(count * sizeof(T)) : nullptr;
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t /*count*/) { PooledFree(memory); }
    template <typename U> bool operator==(const PooledAllocator<U>& /*other*/) const { return true; }
};

template <typename T> using PooledVector = std::vector<T, PooledAllocator<T>>;
template <typename Key, typename Value>
using PooledMap = std::map<Key, Value, std::less<Key>, PooledAllocator<std::pair<const Key, Value>>>;

} // namespace sonq
