#pragma once

#include <cstddef>

// What the engine's own allocators tell AddressSanitizer, so that memory they keep for later is checked
// like freed heap memory: a block that is free, and memory not yet handed out, is poisoned (an access is
// reported as a use-after-poison), and a block handed out is addressable for the bytes its caller asked
// for. Without AddressSanitizer every call here does nothing and costs nothing.
//
// The sanitizer keeps one shadow byte per 8 bytes: a block that does not start on an 8-byte boundary
// (the 4-byte pool's) shares its first granule with its neighbour, and is only partly checked.

#if defined(__SANITIZE_ADDRESS__)
#define VESK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VESK_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
// Reads and writes of an allocator's own bookkeeping kept inside poisoned memory.
#define VESK_NO_SANITIZE_ADDRESS __attribute__((no_sanitize("address")))
#else
#define VESK_NO_SANITIZE_ADDRESS
#endif

namespace vantor::memory {

#if defined(VESK_ADDRESS_SANITIZER)
inline constexpr bool kPoisonsMemory = true;
#else
inline constexpr bool kPoisonsMemory = false;
#endif

// Any access to the bytes is reported until they are unpoisoned.
inline void poisonMemory([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#if defined(VESK_ADDRESS_SANITIZER)
    __asan_poison_memory_region(address, size);
#endif
}

// The bytes may be read and written again.
inline void unpoisonMemory([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#if defined(VESK_ADDRESS_SANITIZER)
    __asan_unpoison_memory_region(address, size);
#endif
}

// Whether any of the bytes is poisoned; always false without AddressSanitizer.
inline bool isMemoryPoisoned([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#if defined(VESK_ADDRESS_SANITIZER)
    return __asan_region_is_poisoned(const_cast<void*>(address), size) != nullptr;
#else
    return false;
#endif
}

// A free block of a free list linked through its first word: the rest of the block is poisoned, the link
// stays addressable for the list, and for the leak check, which follows it to the blocks further down.
inline void poisonFreeListBlock(void* block, std::size_t size) {
    poisonMemory(static_cast<unsigned char*>(block) + sizeof(void*), size - sizeof(void*));
}

// Memory the allocator maps itself (not from the heap) holds pointers to heap blocks: the leak check
// scans its addressable words for them, so a heap block referenced only from a pool block is not
// reported as leaked. Free blocks are poisoned and not scanned.
inline void addLeakCheckRoots([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#if defined(VESK_ADDRESS_SANITIZER)
    __lsan_register_root_region(address, size);
#endif
}

// Before the memory is unmapped; the same address and size as addLeakCheckRoots.
inline void removeLeakCheckRoots([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#if defined(VESK_ADDRESS_SANITIZER)
    __lsan_unregister_root_region(address, size);
#endif
}

} // namespace vantor::memory
