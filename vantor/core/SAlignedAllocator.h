#pragma once

#include <cstddef>
#include <new>

namespace vantor::core {

// A standard allocator whose blocks start on an Alignment-byte boundary (matrix palettes handed to vector code).
template <class T, std::size_t Alignment> struct SAlignedAllocator {
    static_assert(Alignment >= alignof(T) && (Alignment & (Alignment - 1)) == 0, "a power of two alignment");
    using value_type = T;

    template <class U> struct rebind { using other = SAlignedAllocator<U, Alignment>; };

    SAlignedAllocator() noexcept = default;
    template <class U> SAlignedAllocator(const SAlignedAllocator<U, Alignment>&) noexcept {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(Alignment)));
    }
    void deallocate(T* pointer, std::size_t) noexcept { ::operator delete(pointer, std::align_val_t(Alignment)); }

    template <class U> bool operator==(const SAlignedAllocator<U, Alignment>&) const noexcept { return true; }
};

} // namespace vantor::core
