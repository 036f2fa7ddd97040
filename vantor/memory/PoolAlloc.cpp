/*
 * Serves a request from the large-block pools if they have a block for it, and from CustomAlloc
 * otherwise; a release asks the pools whether the address is theirs to pick the matching way back.
 * The first request builds the pools and publishes them through one atomic pointer.
 */
#include "vantor/memory/PoolAlloc.h"

#include "vantor/memory/LargeBlockPools.h"
#include "vantor/memory/VantorAlloc.h"
#include "vantor/os/Printer.h"

#include <atomic>
#include <new>

namespace vantor::memory {

namespace {

// Never destroyed, like the small-block pools: buffers released at exit still find their pool.
alignas(LargeBlockPools) unsigned char g_largePoolStorage[sizeof(LargeBlockPools)];
std::atomic<LargeBlockPools*> g_largePools{nullptr};

// The acquire load pairs with the release store below, so a thread that sees the pointer sees
// finished pools. Threads that find null together wait at the static's initialiser, which runs
// once.
LargeBlockPools* largePools() {
    LargeBlockPools* pools = g_largePools.load(std::memory_order_acquire);
    if (pools != nullptr) {
        return pools;
    }
    static LargeBlockPools* const built = [] {
        auto* created = new (g_largePoolStorage) LargeBlockPools();
        // MemoryPool::shuffleHandOut does nothing once a block is out, so this comes before other
        // threads can reach the pools.
        created->shuffleHandOut(getPoolShuffleSetting());
        g_largePools.store(created, std::memory_order_release);
        return created;
    }();
    return built;
}

} // namespace

const LargeBlockPools* getLargeBlockPools() {
    return g_largePools.load(std::memory_order_acquire);
}

} // namespace vantor::memory

void* PoolAlloc(std::size_t size) {
    if (vantor::memory::usesMemoryPools()) {
        if (void* block = vantor::memory::largePools()->allocate(size)) {
            return block;
        }
    }
    return CustomAlloc(size, vantor::memory::EMH_DEFAULT);
}

void PoolFree(void* pointer) {
    // Read directly, since a release must not build the pools.
    vantor::memory::LargeBlockPools* pools = vantor::memory::g_largePools.load(std::memory_order_acquire);
    if (pools != nullptr && pools->contains(pointer)) {
        if (pools->release(pointer) == vantor::memory::MemoryPool::Release::AlreadyFree) {
            vantor::os::Printer::logf(
                vantor::ELL_ERROR, "PoolFree: audio buffer %p released twice; the second release is ignored", pointer);
        }
        return;
    }
    VantorFree(pointer);
}

void* SonqAlloc(std::size_t size, vantor::memory::E_MEMORY_HINT) {
    return PoolAlloc(size);
}

void* SonqAllocDebug(std::size_t size, const char*, const char*, int) {
    return PoolAlloc(size);
}
