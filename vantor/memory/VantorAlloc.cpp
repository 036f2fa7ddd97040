#include "vantor/memory/VantorAlloc.h"

#include "vantor/memory/SmallBlockPools.h"
#include "vantor/os/Printer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#ifndef VESK_SYSTEM_ALLOCATOR
#define VESK_SYSTEM_ALLOCATOR 0
#endif

namespace vantor::memory {

namespace {

constexpr bool kSystemAllocator = VESK_SYSTEM_ALLOCATOR != 0;

// The program's pools live in static storage and are never destroyed: objects released during the
// program's exit, on any thread, still find them.
alignas(SmallBlockPools) unsigned char g_smallPoolStorage[sizeof(SmallBlockPools)];
std::atomic<SmallBlockPools*> g_smallPools{nullptr};

constexpr std::size_t standardPoolBytes() {
    std::size_t bytes = 0;
    for (int i = 0; i < SmallBlockPools::kPoolCount; ++i) {
        bytes += static_cast<std::size_t>(SmallBlockPools::kStandardCapacities[i]) * SmallBlockPools::kBlockSizes[i];
    }
    return bytes;
}

SmallBlockPools* buildSmallPools() {
    // A function-local static: exactly one thread builds the pools, however many allocate first.
    static SmallBlockPools* const pools = [] {
        auto* built = new (g_smallPoolStorage) SmallBlockPools();
        if (!built->isBuilt()) {
            reportOutOfMemory(standardPoolBytes());
        }
        g_smallPools.store(built, std::memory_order_release);
        return built;
    }();
    return pools;
}

inline SmallBlockPools* builtSmallPools() {
    return g_smallPools.load(std::memory_order_acquire);
}

inline void* allocateOrNull(std::size_t size) {
    if constexpr (!kSystemAllocator) {
        SmallBlockPools* pools = builtSmallPools();
        if (pools == nullptr) {
            pools = buildSmallPools();
        }
        if (void* block = pools->allocate(size)) {
            return block;
        }
    }
    // The heap may answer null for 0 bytes; a request always gets a distinct block.
    return std::malloc(size != 0 ? size : 1);
}

} // namespace

bool usesMemoryPools() {
    return !kSystemAllocator;
}

const SmallBlockPools* getSmallBlockPools() {
    return builtSmallPools();
}

void reportOutOfMemory(std::size_t size) {
    // Formatted on the stack and written straight to the descriptor: nothing here may allocate.
    char message[160];
    const int length =
        std::snprintf(message, sizeof message,
                      "VantorAlloc: out of memory: the system heap refused %zu bytes; the program ends\n", size);
    if (length > 0) {
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, static_cast<std::size_t>(length));
    }
    std::abort();
}

void* tryVantorAlloc(std::size_t size) {
    if constexpr (kSystemAllocator) {
        return std::calloc(1, size != 0 ? size : 1);
    }
    void* block = allocateOrNull(size);
    if (block != nullptr) {
        std::memset(block, 0, size);
    }
    return block;
}

void* allocateAligned(std::size_t size, std::size_t alignment, bool endOnFailure) {
    if (alignment < sizeof(void*)) {
        alignment = sizeof(void*);
    }
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size != 0 ? size : 1) != 0) {
        if (endOnFailure) {
            reportOutOfMemory(size);
        }
        return nullptr;
    }
    std::memset(block, 0, size);
    return block;
}

} // namespace vantor::memory

using vantor::memory::MemoryPool;

void* CustomAlloc(std::size_t size, vantor::memory::E_MEMORY_HINT) {
    void* block = vantor::memory::allocateOrNull(size);
    if (block == nullptr) {
        vantor::memory::reportOutOfMemory(size);
    }
    return block;
}

void* AllocFromMemoryPool(std::size_t size) {
    vantor::memory::SmallBlockPools* pools = vantor::memory::builtSmallPools();
    return pools != nullptr ? pools->allocate(size) : nullptr;
}

bool FreeFromMemoryPool(void* pointer) {
    vantor::memory::SmallBlockPools* pools = vantor::memory::builtSmallPools();
    if (pools == nullptr) {
        return false;
    }
    switch (pools->release(pointer)) {
    case MemoryPool::Release::Freed:
        return true;
    case MemoryPool::Release::AlreadyFree:
        // Handing it to the system heap would corrupt it: the block stays with its pool.
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "VantorFree: pool block %p released twice; the second release is ignored", pointer);
        return true;
    case MemoryPool::Release::NotInPool:
        break;
    }
    return false;
}

void* VantorAlloc(std::size_t size, vantor::memory::E_MEMORY_HINT hint) {
    void* block = CustomAlloc(size, hint);
    std::memset(block, 0, size);
    return block;
}

void VantorFree(void* pointer) {
    if (pointer != nullptr && !FreeFromMemoryPool(pointer)) {
        std::free(pointer);
    }
}
