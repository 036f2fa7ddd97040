/*
 * Keeps unused matrix blocks in an intrusive list: a free block stores the link to the next one in
 * its own memory, so the list needs no extra storage. Taking pops the head and giving pushes onto
 * it, so the block given back last is handed out first. The list head and the free count change
 * together under the lock.
 */
#include "vantor/core/SMatrixBlockPool.h"

#include "bkf/SpinLock.h"
#include "vantor/memory/MemoryPoisoning.h"

#include <vector>

namespace vantor::core {

namespace {

// The link shares its bytes with the first floats, so a taken block starts with leftover link bits
// until the caller writes its values.
union SBlock {
    SBlock* next;
    float values[16];
};
static_assert(sizeof(SBlock) == SMatrixBlockPool::kBlockSize);

constexpr std::size_t kBlocksPerChunk = 32;

struct SPool {
    bkf::SpinLock lock;
    SBlock* free = nullptr;
    std::size_t freeCount = 0;
};

SPool& pool() {
    // The chunks are never given back: blocks may be returned while the program ends.
    static SPool* instance = new SPool;
    return *instance;
}

} // namespace

float* SMatrixBlockPool::take() {
    SPool& shared = pool();
    bkf::ScopedLock<bkf::SpinLock> guard(shared.lock);
    if (shared.free == nullptr) {
        // Each block is pushed in front of the one before, so chunk[31] ends up as the head and is
        // taken first.
        auto* chunk = new SBlock[kBlocksPerChunk];
        for (std::size_t i = 0; i < kBlocksPerChunk; ++i) {
            chunk[i].next = shared.free;
            shared.free = &chunk[i];
            memory::poisonFreeListBlock(&chunk[i], sizeof(SBlock));
        }
        shared.freeCount += kBlocksPerChunk;
    }
    SBlock* block = shared.free;
    memory::unpoisonMemory(block, sizeof(SBlock));
    shared.free = block->next;
    --shared.freeCount;
    return block->values;
}

void SMatrixBlockPool::give(float* block) {
    if (block == nullptr) {
        return;
    }
    SPool& shared = pool();
    auto* returned = reinterpret_cast<SBlock*>(block);
    bkf::ScopedLock<bkf::SpinLock> guard(shared.lock);
    // Overwrites the first values, so the caller must be done with the block. Giving it twice in a
    // row would link it to itself.
    returned->next = shared.free;
    shared.free = returned;
    memory::poisonFreeListBlock(returned, sizeof(SBlock));
    ++shared.freeCount;
}

std::size_t SMatrixBlockPool::getFreeCount() {
    SPool& shared = pool();
    bkf::ScopedLock<bkf::SpinLock> guard(shared.lock);
    return shared.freeCount;
}

} // namespace vantor::core
