#include "vantor/memory/VantorAlloc.h"

#include "vantor/memory/SmallBlockPools.h"
#include "vantor/memory/ThreadBlockCache.h"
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

int32_t readPoolShuffleSetting() {
    const char* text = std::getenv("VESK_POOL_SHUFFLE");
    if (text == nullptr) {
        return 0;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 1 && value <= 4096 ? static_cast<int32_t>(value) : 0;
}

SmallBlockPools* buildSmallPools() {
    // A function-local static: exactly one thread builds the pools, however many allocate first.
    static SmallBlockPools* const pools = [] {
        auto* built = new (g_smallPoolStorage) SmallBlockPools();
        if (!built->isBuilt()) {
            reportOutOfMemory(standardPoolBytes());
        }
        built->shuffleHandOut(getPoolShuffleSetting());
        g_smallPools.store(built, std::memory_order_release);
        return built;
    }();
    return pools;
}

inline SmallBlockPools* builtSmallPools() {
    return g_smallPools.load(std::memory_order_acquire);
}

// Each thread's block cache in front of the program's pools, made on the thread's first small request
// or release. At the thread's exit the cache goes back to the pools and the thread is marked as ended:
// whatever it still releases or requests in its exit work goes to the pools directly.
// The initial-exec model makes reading the pointer a single load at a fixed offset from the thread
// pointer; the default model for position-independent code computes the variable's address first (a
// second, dependent load on every request and release). The engine is linked into its programs, never
// loaded later with dlopen, which that model would not allow.
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadBlockCache* t_blockCache = nullptr;
constinit thread_local bool t_threadEnded = false;

// Gives the thread's cache back to the pools at the thread's exit. The cache itself is reached through a
// plain pointer, which is cheaper to read than a thread-local object with a destructor.
struct ThreadBlockCacheOwner {
    ~ThreadBlockCacheOwner() {
        ThreadBlockCache* cache = t_blockCache;
        t_blockCache = nullptr;
        t_threadEnded = true;
        if (cache != nullptr) {
            cache->~ThreadBlockCache();
            std::free(cache);
        }
    }
};

// The calling thread's cache, made on its first use; null when the thread has ended or the heap refused.
ThreadBlockCache* makeThreadCache(SmallBlockPools& pools) {
    if (t_threadEnded) {
        return nullptr;
    }
    // From the system heap directly: the cache must not come from the pools it serves.
    void* storage = std::malloc(sizeof(ThreadBlockCache));
    if (storage == nullptr) {
        return nullptr;
    }
    static thread_local ThreadBlockCacheOwner owner;
    (void)owner;
    t_blockCache = new (storage) ThreadBlockCache(pools);
    return t_blockCache;
}

// The first small request or release of a thread: builds the pools if nobody has, makes the thread's cache.
[[gnu::noinline]] void* allocateWithoutCache(std::size_t size) {
    SmallBlockPools* pools = builtSmallPools();
    if (pools == nullptr) {
        pools = buildSmallPools();
    }
    if (!pools->isBuilt()) {
        return nullptr;
    }
    ThreadBlockCache* cache = makeThreadCache(*pools);
    return cache != nullptr ? cache->allocate(size) : pools->allocate(size);
}

[[gnu::noinline]] MemoryPool::Release releaseWithoutCache(void* pointer) {
    SmallBlockPools* pools = builtSmallPools();
    if (pools == nullptr || !pools->contains(pointer)) {
        return MemoryPool::Release::NotInPool;
    }
    ThreadBlockCache* cache = makeThreadCache(*pools);
    return cache != nullptr ? cache->release(pointer) : pools->release(pointer);
}

// A pool block of up to 80 bytes, or null.
inline void* allocateFromPools(std::size_t size) {
    ThreadBlockCache* cache = t_blockCache;
    if (cache != nullptr) [[likely]] {
        return cache->allocate(size);
    }
    return allocateWithoutCache(size);
}

inline MemoryPool::Release releaseToPools(void* pointer) {
    ThreadBlockCache* cache = t_blockCache;
    if (cache != nullptr) [[likely]] {
        return cache->release(pointer);
    }
    return releaseWithoutCache(pointer);
}

// Requests above 80 bytes and those whose pool is full. The heap may answer null for 0 bytes; a request
// always gets a distinct block.
[[gnu::noinline]] void* allocateFromHeap(std::size_t size) {
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        reportOutOfMemory(size);
    }
    return block;
}

// CustomAlloc when the thread's stock for the size is empty or missing, or the size is above 80 bytes.
[[gnu::noinline]] void* allocateSlowly(std::size_t size) {
    if constexpr (!kSystemAllocator) {
        if (size <= SmallBlockPools::kLargestBlock) {
            if (void* block = allocateFromPools(size)) {
                return block;
            }
        }
    }
    return allocateFromHeap(size);
}

inline void* allocateOrNull(std::size_t size) {
    if constexpr (!kSystemAllocator) {
        if (size <= SmallBlockPools::kLargestBlock) {
            if (void* block = allocateFromPools(size)) {
                return block;
            }
        }
    }
    return std::malloc(size != 0 ? size : 1);
}

// Sets the first size bytes of a block of up to 80 bytes to zero with a few stores, which overlap where
// the size is not a multiple of their width: no call into the C library. Writes only those bytes (a
// sanitized build lets the caller reach no more).
inline void clearSmallBlock(void* block, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(block);
    if (size >= 16) {
        std::memset(bytes, 0, 16);
        std::memset(bytes + size - 16, 0, 16);
        if (size > 32) {
            std::memset(bytes + 16, 0, 16);
            std::memset(bytes + size - 32, 0, 16);
            if (size > 64) {
                std::memset(bytes + 32, 0, 16);
                std::memset(bytes + 48, 0, 16);
            }
        }
    } else if (size >= 8) {
        std::memset(bytes, 0, 8);
        std::memset(bytes + size - 8, 0, 8);
    } else if (size >= 4) {
        std::memset(bytes, 0, 4);
        std::memset(bytes + size - 4, 0, 4);
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = 0;
        }
    }
}

// CustomAlloc. The fast path takes a block from the thread's stock: no call, no lock, no test of a result.
inline void* allocateBlock(std::size_t size) {
    if constexpr (!kSystemAllocator) {
        ThreadBlockCache* cache = t_blockCache;
        if (size <= SmallBlockPools::kLargestBlock && cache != nullptr && cache->hasStockFor(size)) [[likely]] {
            return cache->takeFromStock(size);
        }
    }
    return allocateSlowly(size);
}

// Zero-filled memory for VantorAlloc and its nothrow form.
inline void clearBlock(void* block, std::size_t size) {
    if (size <= SmallBlockPools::kLargestBlock) {
        clearSmallBlock(block, size);
    } else {
        std::memset(block, 0, size);
    }
}

[[gnu::noinline]] void reportSecondRelease(void* pointer) {
    // Handing it to the system heap would corrupt it: the block stays with its pool.
    os::Printer::logf(ELL_ERROR, "VantorFree: pool block %p released twice; the second release is ignored", pointer);
}

} // namespace

int32_t getPoolShuffleSetting() {
    static const int32_t setting = readPoolShuffleSetting();
    return setting;
}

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
        clearBlock(block, size);
    }
    return block;
}

void* tryCustomAlloc(std::size_t size) {
    return allocateOrNull(size);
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
    return vantor::memory::allocateBlock(size);
}

void* AllocFromMemoryPool(std::size_t size) {
    if (vantor::memory::builtSmallPools() == nullptr || size > vantor::memory::SmallBlockPools::kLargestBlock) {
        return nullptr;
    }
    return vantor::memory::allocateFromPools(size);
}

bool FreeFromMemoryPool(void* pointer) {
    switch (vantor::memory::releaseToPools(pointer)) {
    case MemoryPool::Release::Freed:
        return true;
    case MemoryPool::Release::AlreadyFree:
        vantor::memory::reportSecondRelease(pointer);
        return true;
    case MemoryPool::Release::NotInPool:
        break;
    }
    return false;
}

void* VantorAlloc(std::size_t size, vantor::memory::E_MEMORY_HINT) {
    void* block = vantor::memory::allocateBlock(size);
    vantor::memory::clearBlock(block, size);
    return block;
}

void VantorFree(void* pointer) {
    // Null lies in no pool and goes to free, which ignores it: the fast path needs no test for it.
    switch (vantor::memory::releaseToPools(pointer)) {
    case MemoryPool::Release::Freed:
        return;
    case MemoryPool::Release::AlreadyFree:
        vantor::memory::reportSecondRelease(pointer);
        return;
    case MemoryPool::Release::NotInPool:
        std::free(pointer);
        return;
    }
}
