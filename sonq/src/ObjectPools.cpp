/*
 * Hands out fixed-size blocks from one memory pool per size class, all built together on the first
 * request that needs them. A block finds its way back by address alone, so GiveBack needs no size
 * and answers false for memory that no pool owns. The pools are published through an atomic
 * pointer; giving back and counting only look at it and never cause a build.
 */
#include "sonq/src/ObjectPools.h"

#include "sonq/src/SonqLog.h"

#include "vantor/memory/MemoryPool.h"
#include "vantor/memory/VantorAlloc.h"

#include <atomic>
#include <new>

namespace sonq {
namespace {

class Pools {
public:
    Pools() {
        const int32_t shuffle = vantor::memory::getPoolShuffleSetting();
        for (size_t i = 0; i < ObjectPools::kClassCount; ++i) {
            const int32_t count = ObjectPools::kBlocksPerVoice[i] * ObjectPools::kPooledVoices;
            // A class that fails to build is logged and left out; the others still work.
            if (!m_pools[i].build(ObjectPools::kBlockSizes[i], count,
                                  count < vantor::memory::MemoryPool::kCacheCapacity
                                      ? count
                                      : vantor::memory::MemoryPool::kCacheCapacity)) {
                Log(kLogBadCall, "Could not build the voice pool of %u-byte blocks", ObjectPools::kBlockSizes[i]);
            }
            // A test setting: the blocks come out in another order of addresses, which must change nothing.
            m_pools[i].shuffleHandOut(shuffle * static_cast<int32_t>(i + 1));
        }
    }

    void* Take(size_t size) {
        for (vantor::memory::MemoryPool& pool : m_pools) {
            // The first match is the smallest only while kBlockSizes ascends. An unbuilt class is
            // passed over, so its requests go to the next larger one.
            if (size <= pool.getBlockSize() && pool.isBuilt()) {
                // Only the smallest class that holds the request: a full class does not spill into the next.
                return pool.take(size);
            }
        }
        return nullptr;
    }

    // True means the address belongs to a pool, even if it was already free, so the caller must
    // not free it elsewhere.
    bool GiveBack(void* address) {
        for (vantor::memory::MemoryPool& pool : m_pools) {
            if (pool.contains(address)) {
                if (pool.release(address) == vantor::memory::MemoryPool::Release::AlreadyFree) {
                    Log(kLogBadCall, "A voice block %p was released twice; the second release is ignored", address);
                }
                return true;
            }
        }
        return false;
    }

    int32_t GetUsedCount() const {
        int32_t used = 0;
        for (const vantor::memory::MemoryPool& pool : m_pools) {
            used += pool.isBuilt() ? pool.getUsedCount() : 0;
        }
        return used;
    }

private:
    std::array<vantor::memory::MemoryPool, ObjectPools::kClassCount> m_pools;
};

// Raw storage keeps the pools from being destroyed at exit, so blocks released by late static
// destructors still find them.
alignas(Pools) unsigned char g_poolStorage[sizeof(Pools)];
std::atomic<Pools*> g_pools{nullptr};

Pools* BuiltPools() {
    // Pairs with the release store in MakePools: whoever sees the pointer also sees the finished
    // pools.
    return g_pools.load(std::memory_order_acquire);
}

Pools* MakePools() {
    // A function-local static: exactly one thread builds the pools, however many ask first.
    static Pools* const pools = [] {
        auto* built = new (g_poolStorage) Pools();
        g_pools.store(built, std::memory_order_release);
        return built;
    }();
    return pools;
}

} // namespace

void* ObjectPools::Take(size_t size) {
    if (!vantor::memory::usesMemoryPools()) {
        return nullptr;
    }
    Pools* pools = BuiltPools();
    // Once the pools are published, this skips the guard of the function-local static.
    return (pools != nullptr ? pools : MakePools())->Take(size);
}

bool ObjectPools::GiveBack(void* address) {
    Pools* pools = BuiltPools();
    return address != nullptr && pools != nullptr && pools->GiveBack(address);
}

int32_t ObjectPools::GetUsedCount() {
    const Pools* pools = BuiltPools();
    return pools != nullptr ? pools->GetUsedCount() : 0;
}

} // namespace sonq
