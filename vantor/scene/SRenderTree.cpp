#include "vantor/scene/SRenderTree.h"

#include "vantor/memory/MemoryPoisoning.h"
#include "vantor/memory/VantorAlloc.h"

#include <new>
#include <vector>

namespace vantor::scene {

namespace {

// A segregated free-list pool of entries: the first block holds 32, each further block twice as many as the
// one before. When a block cannot be had, a block of half the size is tried once. Blocks are kept until exit.
// In AddressSanitizer builds a free entry is poisoned past its link.
class CRenderTreePool {
public:
    CRenderTreePool(const CRenderTreePool&) = delete;
    CRenderTreePool& operator=(const CRenderTreePool&) = delete;
    CRenderTreePool() = default;
    ~CRenderTreePool() {
        for (void* block : m_blocks) {
            VantorFree(block);
        }
    }

    SRenderTree* take() {
        if (m_free == nullptr && !grow()) {
            return nullptr;
        }
        FreeChunk* chunk = m_free;
        memory::unpoisonMemory(chunk, sizeof(FreeChunk));
        m_free = chunk->next;
        ++m_inUse;
        return new (chunk) SRenderTree;
    }

    void give(SRenderTree* entry) {
        entry->~SRenderTree();
        auto* chunk = reinterpret_cast<FreeChunk*>(entry);
        chunk->next = m_free;
        m_free = chunk;
        memory::poisonFreeListBlock(chunk, sizeof(FreeChunk));
        --m_inUse;
    }

    uint32_t inUse() const { return m_inUse; }

private:
    union FreeChunk {
        FreeChunk* next;
        alignas(SRenderTree) unsigned char entry[sizeof(SRenderTree)];
    };

    bool grow() {
        std::size_t count = m_nextBlockSize;
        void* block = memory::tryVantorAlloc(count * sizeof(FreeChunk));
        if (block == nullptr && count > 4) {
            count /= 2;
            block = memory::tryVantorAlloc(count * sizeof(FreeChunk));
        }
        if (block == nullptr) {
            return false;
        }
        m_blocks.push_back(block);
        auto* chunks = static_cast<FreeChunk*>(block);
        for (std::size_t i = count; i-- > 0;) {
            chunks[i].next = m_free;
            m_free = &chunks[i];
            memory::poisonFreeListBlock(&chunks[i], sizeof(FreeChunk));
        }
        m_nextBlockSize = count * 2;
        return true;
    }

    FreeChunk* m_free = nullptr;
    std::size_t m_nextBlockSize = 32;
    uint32_t m_inUse = 0;
    std::vector<void*> m_blocks;
};

CRenderTreePool& pool() {
    static CRenderTreePool instance;
    return instance;
}

} // namespace

void SRenderTree::append(SRenderTree* entry) {
    entry->previousEntry = lastEntry;
    entry->nextEntry = nullptr;
    if (lastEntry != nullptr) {
        lastEntry->nextEntry = entry;
    } else {
        firstEntry = entry;
    }
    lastEntry = entry;
}

SRenderTree* SRenderTree::take() {
    return pool().take();
}

void SRenderTree::giveBack(SRenderTree* entry) {
    // Walk the nested lists depth first, giving each entry back once its list is done.
    SRenderTree* current = entry;
    while (current != nullptr) {
        if (current->firstEntry != nullptr) {
            SRenderTree* child = current->firstEntry;
            current->firstEntry = child->nextEntry;
            // Detach the child and continue in it; its parent is found again through the marker below.
            child->nextEntry = current;
            child->previousEntry = nullptr;
            current = child;
            continue;
        }
        SRenderTree* parent = current == entry ? nullptr : current->nextEntry;
        pool().give(current);
        current = parent;
    }
}

uint32_t SRenderTree::getEntriesInUse() {
    return pool().inUse();
}

} // namespace vantor::scene
