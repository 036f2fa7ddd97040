#pragma once

#include "vantor/memory/ProcessBuffer.h"

#include <cstddef>
#include <new>

namespace vantor::core {

// An allocator on the calling thread's process buffers, for containers that live only as long as the
// surrounding work. A container cannot be handed null, so a block that does not fit the arena always
// comes from operator new[] here, whatever the fallback flag says; releasing it goes back the same way.
template <class T> struct SProcessBufferAllocator {
    using value_type = T;

    template <class U> struct rebind { using other = SProcessBufferAllocator<U>; };

    SProcessBufferAllocator() noexcept = default;
    template <class U> SProcessBufferAllocator(const SProcessBufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        void* block = allocProcessBuffer(bytes);
        if (block == nullptr) {
            block = ::operator new[](bytes);
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* pointer, std::size_t) noexcept { releaseProcessBuffer(pointer); }

    template <class U> bool operator==(const SProcessBufferAllocator<U>&) const noexcept { return true; }
};

} // namespace vantor::core
