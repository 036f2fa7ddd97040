#pragma once

#include "vantor/memory/VantorAlloc.h"

#include <cstddef>

namespace vantor::core {

// The allocator of all engine strings and containers: every block comes from VantorAlloc with
// the template's memory hint and goes back through VantorFree.
template <class T, memory::E_MEMORY_HINT Hint = memory::EMH_DEFAULT> struct SAllocator {
    using value_type = T;

    template <class U> struct rebind { using other = SAllocator<U, Hint>; };

    SAllocator() noexcept = default;
    template <class U> SAllocator(const SAllocator<U, Hint>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(VantorAlloc(count * sizeof(T), Hint)); }
    void deallocate(T* pointer, std::size_t) noexcept { VantorFree(pointer); }

    template <class U> bool operator==(const SAllocator<U, Hint>&) const noexcept { return true; }
};

} // namespace vantor::core
