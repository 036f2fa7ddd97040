#pragma once

#include "vantor/memory/E_MEMORY_HINT.h"
#include "vantor/memory/LibraryAllocators.h"

#include <cstddef>
#include <limits>
#include <new>
#include <utility>

namespace bkwt {

// The memory hint every allocation of the library and of the store carries.
enum MemHint : int {
    MH_ALIGN_ANY = vantor::memory::EMH_HTTP,
};

// Where an allocation is made. Here() as a default argument takes the caller's file and line.
struct SourcePosition {
    const char* file;
    int line;
    static constexpr SourcePosition Here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return SourcePosition{file, line};
    }
};

// A zero-filled block from the engine's tagged hook, labelled with the allocating source file and line
// and the given function name; null when no memory is left.
inline void* Allocate(std::size_t size, const char* function, MemHint hint = MH_ALIGN_ANY,
                      SourcePosition where = SourcePosition::Here()) {
    return VantorAllocDebug(size, static_cast<vantor::memory::E_MEMORY_HINT>(hint), where.file, function, where.line);
}

inline void Free(void* block) {
    VantorFreeDebug(block);
}

// Builds an object in a tagged block; null when no memory is left (nothing is constructed then).
template <typename T, typename... Args> T* New(const char* function, SourcePosition where, Args&&... args) {
    void* block = Allocate(sizeof(T), function, MH_ALIGN_ANY, where);
    if (block == nullptr) {
        return nullptr;
    }
    return new (block) T(std::forward<Args>(args)...);
}

// Destroys an object made by New and gives its block back; null does nothing.
template <typename T> void Delete(T* object) {
    if (object != nullptr) {
        object->~T();
        Free(object);
    }
}

// The allocation of the standard containers' nodes and arrays.
inline void* internal_new(std::size_t size, MemHint hint, SourcePosition where = SourcePosition::Here()) {
    return Allocate(size, "internal_new", hint, where);
}

// The standard allocator of every container of the library and of the store.
template <typename T, MemHint Hint = MH_ALIGN_ANY> class SAllocator {
public:
    using value_type = T;
    template <typename U> struct rebind { using other = SAllocator<U, Hint>; };

    SAllocator() noexcept = default;
    template <typename U> SAllocator(const SAllocator<U, Hint>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        void* block = internal_new(count * sizeof(T), Hint);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { Free(block); }

    template <typename U> bool operator==(const SAllocator<U, Hint>&) const noexcept { return true; }
};

} // namespace bkwt
