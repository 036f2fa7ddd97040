#include "vantor/task/CTaskFreeList.h"

#include "bkf/SpinLock.h"
#include "vantor/memory/MemoryPoisoning.h"
#include "vantor/memory/VantorAlloc.h"

namespace vantor::task {

namespace {

struct FreeBlock {
    FreeBlock* next;
};

// A stack linked through the first word of each block (the rest of a block on it is poisoned in
// AddressSanitizer builds). It is guarded by the framework's spin lock
// rather than popped with a bare compare-and-swap: a pop that reads the head's link, is overtaken by
// other pops and pushes that bring the same head back, and then succeeds, would install a stale link
// and hand one block out twice.
struct FreeList {
    bkf::SpinLock lock;
    FreeBlock* head = nullptr;
    std::size_t count = 0;
    bool closed = false; // after the program's exit code freed the blocks, deletions free directly

    ~FreeList() {
        bkf::ScopedLock<bkf::SpinLock> hold(lock);
        while (head != nullptr) {
            FreeBlock* block = head;
            head = block->next;
            VantorFree(block);
        }
        count = 0;
        closed = true;
    }
};

FreeList g_freeList;

} // namespace

void* CTaskFreeList::take() {
    {
        bkf::ScopedLock<bkf::SpinLock> hold(g_freeList.lock);
        if (FreeBlock* block = g_freeList.head) {
            memory::unpoisonMemory(block, kBlockSize);
            g_freeList.head = block->next;
            --g_freeList.count;
            return block;
        }
    }
    return VantorAlloc(kBlockSize, memory::EMH_DEFAULT);
}

void CTaskFreeList::give(void* block) {
    if (block == nullptr) {
        return;
    }
    bkf::ScopedLock<bkf::SpinLock> hold(g_freeList.lock);
    if (g_freeList.closed) {
        VantorFree(block);
        return;
    }
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = g_freeList.head;
    g_freeList.head = freed;
    memory::poisonFreeListBlock(freed, kBlockSize);
    ++g_freeList.count;
}

std::size_t CTaskFreeList::releaseFreeBlocks() {
    FreeBlock* head = nullptr;
    std::size_t released = 0;
    {
        bkf::ScopedLock<bkf::SpinLock> hold(g_freeList.lock);
        head = g_freeList.head;
        released = g_freeList.count;
        g_freeList.head = nullptr;
        g_freeList.count = 0;
    }
    while (head != nullptr) {
        FreeBlock* block = head;
        head = block->next;
        VantorFree(block);
    }
    return released;
}

std::size_t CTaskFreeList::getFreeCount() {
    bkf::ScopedLock<bkf::SpinLock> hold(g_freeList.lock);
    return g_freeList.count;
}

} // namespace vantor::task
