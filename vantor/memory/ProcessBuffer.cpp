/*
 * Passes each call to the heap that getProcessBufferHeap finds at that moment. Without one, blocks
 * come from operator new[] and return through operator delete[], the pair the heap itself uses
 * outside its arena, so such a block can be released with or without a heap.
 */
#include "vantor/memory/ProcessBuffer.h"

#include "vantor/memory/ProcessBufferHeap.h"
#include "vantor/memory/SThreadContext.h"

#include <new>

namespace vantor::core {

void* allocProcessBuffer(std::size_t size) {
    if (ProcessBufferHeap* heap = getProcessBufferHeap()) {
        return heap->allocate(size);
    }
    return ::operator new[](size, std::nothrow);
}

void releaseProcessBuffer(void* pointer) {
    if (ProcessBufferHeap* heap = getProcessBufferHeap()) {
        heap->release(pointer);
    } else if (pointer != nullptr) {
        ::operator delete[](pointer);
    }
}

bool isLastProcessBuffer(const void* pointer) {
    const ProcessBufferHeap* heap = getProcessBufferHeap();
    return heap == nullptr || heap->isLastBlock(pointer);
}

void setProcessBufferFallback(bool fallback) {
    if (ProcessBufferHeap* heap = getProcessBufferHeap()) {
        heap->setFallback(fallback);
    }
}

bool getProcessBufferFallback() {
    const ProcessBufferHeap* heap = getProcessBufferHeap();
    return heap == nullptr || heap->getFallback();
}

int setProcessBufferSize(uint32_t size) {
    ProcessBufferHeap* heap = getProcessBufferHeap();
    return heap != nullptr ? heap->setSize(size) : ProcessBufferHeap::ESR_NO_MEMORY;
}

void processBufferStartupCallback(bool starting) {
    ProcessBufferHeap* heap = getProcessBufferHeap();
    if (heap == nullptr) {
        return;
    }
    if (starting) {
        // With blocks in use the old arena stays; if memory is refused, later requests depend on
        // the fallback flag.
        heap->setSize(kEngineProcessBufferSize);
    } else {
        // The configured size survives this, so a later allocate on the heap makes an arena again.
        heap->freeArenaAtEngineStop();
    }
}

} // namespace vantor::core
