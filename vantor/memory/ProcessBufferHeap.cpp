#include "vantor/memory/ProcessBufferHeap.h"

#include "vantor/ILogSink.h"
#include "vantor/memory/MemoryPoisoning.h"
#include "vantor/os/Printer.h"

#include <new>

namespace vantor::core {

namespace {

constexpr std::align_val_t kArenaAlignment{ProcessBufferHeap::kGranule};

std::size_t granulesFor(std::size_t bytes) {
    return (bytes + ProcessBufferHeap::kGranule - 1) / ProcessBufferHeap::kGranule;
}

} // namespace

ProcessBufferHeap::ProcessBufferHeap(uint32_t configuredSize, bool fallback)
    : m_configuredSize(configuredSize), m_fallback(fallback) {}

ProcessBufferHeap::~ProcessBufferHeap() {
    if (!hasArena()) {
        return;
    }
    if (hasBlocksInUse()) {
        os::Printer::log("Destroying process buffer heap with allocated blocks:", ELL_ERROR);
        listBlocksInUse();
    }
    freeArena();
}

std::size_t ProcessBufferHeap::getArenaSize() const {
    return static_cast<std::size_t>(m_end - m_begin) * kGranule;
}

std::size_t ProcessBufferHeap::getUsedBytes() const {
    return static_cast<std::size_t>(m_top - m_begin) * kGranule;
}

bool ProcessBufferHeap::owns(const void* pointer) const {
    const auto* address = static_cast<const Granule*>(pointer);
    return hasArena() && address >= m_begin && address < m_end;
}

VESK_NO_SANITIZE_ADDRESS bool ProcessBufferHeap::isLastBlock(const void* pointer) const {
    if (pointer == nullptr || !owns(pointer)) {
        return true;
    }
    // The topmost granule is the trailer of the last block taken and not yet released.
    if (m_top == m_begin || m_top[-1].count <= 0) {
        return false;
    }
    return m_top - m_top[-1].count + 1 == static_cast<const Granule*>(pointer);
}

VESK_NO_SANITIZE_ADDRESS bool ProcessBufferHeap::makeArena(uint32_t size) {
    const std::size_t granules = granulesFor(size);
    // One granule more below the arena: the zero that stops merging at the bottom.
    void* storage = ::operator new[]((granules + 1) * kGranule, kArenaAlignment, std::nothrow);
    if (storage == nullptr) {
        return false;
    }
    Granule* guard = static_cast<Granule*>(storage);
    guard->count = 0;
    guard->bytes = 0;
    m_begin = guard + 1;
    m_end = m_begin + granules;
    m_top = m_begin;
    // Only the data of blocks in use is addressable; headers, trailers and free space are the heap's own.
    memory::poisonMemory(guard, (granules + 1) * kGranule);
    return true;
}

void ProcessBufferHeap::freeArena() {
    if (m_begin != nullptr) {
        memory::unpoisonMemory(m_begin - 1, static_cast<std::size_t>(m_end - m_begin + 1) * kGranule);
        ::operator delete[](m_begin - 1, kArenaAlignment);
    }
    m_begin = nullptr;
    m_end = nullptr;
    m_top = nullptr;
}

VESK_NO_SANITIZE_ADDRESS void* ProcessBufferHeap::allocate(std::size_t size) {
    if (!hasArena() && m_configuredSize >= 1) {
        makeArena(m_configuredSize);
    }
    if (hasArena()) {
        const std::size_t available = static_cast<std::size_t>(m_end - m_top);
        // Compared in granules before adding the header and trailer, so a huge size cannot wrap.
        if (available >= 2 && granulesFor(size) <= available - 2) {
            const std::size_t count = granulesFor(size) + 2;
            Granule* header = m_top;
            header->count = static_cast<int64_t>(count);
            header->bytes = size;
            header[count - 1].count = static_cast<int64_t>(count);
            header[count - 1].bytes = size;
            m_top += count;
            memory::unpoisonMemory(header + 1, size);
            return header + 1;
        }
    }
    if (!m_fallback) {
        return nullptr;
    }
    return ::operator new[](size, std::nothrow);
}

void ProcessBufferHeap::release(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    if (!owns(pointer)) {
        ::operator delete[](pointer);
        return;
    }
    // Releasing a block twice would negate its count back to positive, write outside the block and
    // list free space as in use again: only the start of a block in use is released.
    if (!isBlockInUse(pointer)) {
        os::Printer::logf(ELL_ERROR,
                          "releaseProcessBuffer: process buffer %p released twice; the second release is ignored",
                          pointer);
        return;
    }
    releaseInArena(static_cast<Granule*>(pointer) - 1);
}

VESK_NO_SANITIZE_ADDRESS bool ProcessBufferHeap::isBlockInUse(const void* pointer) const {
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(pointer) - reinterpret_cast<std::uintptr_t>(m_begin);
    if (offset % kGranule != 0) {
        return false;
    }
    const Granule* header = static_cast<const Granule*>(pointer) - 1;
    if (header < m_begin || header >= m_top) {
        return false; // the top came down past it: released
    }
    const int64_t count = header->count;
    return count >= 2 && count <= m_top - header && header[count - 1].count == count;
}

VESK_NO_SANITIZE_ADDRESS void ProcessBufferHeap::releaseInArena(Granule* header) {
    const int64_t count = header->count;
    memory::poisonMemory(header + 1, static_cast<std::size_t>(count - 2) * kGranule);
    header->count = -count;
    header[count - 1].count = -count;

    // The topmost block is free: the top comes down past it, and past the free space below it, which
    // is always merged into one block.
    if (m_top[-1].count < 0) {
        m_top += m_top[-1].count;
        if (m_top[-1].count < 0) {
            m_top += m_top[-1].count;
        }
        return;
    }

    // A block below the top: merge it with free neighbours so that the top can later skip them at once.
    Granule* start = header;
    int64_t merged = count;
    if (header[-1].count < 0) {
        start = header + header[-1].count;
        merged += -header[-1].count;
    }
    Granule* next = start + merged;
    if (next < m_top && next->count < 0) {
        merged += -next->count;
    }
    start->count = -merged;
    start[merged - 1].count = -merged;
}

int ProcessBufferHeap::setSize(uint32_t size) {
    if (hasArena() && static_cast<std::size_t>(m_end - m_begin) == granulesFor(size)) {
        return ESR_DONE;
    }
    if (hasArena() && hasBlocksInUse()) {
        return ESR_BLOCKS_IN_USE;
    }
    freeArena();
    m_configuredSize = size;
    if (size == 0) {
        return ESR_DONE;
    }
    if (!makeArena(size)) {
        m_configuredSize = 0; // no arena is made again behind the caller's back
        return ESR_NO_MEMORY;
    }
    return ESR_DONE;
}

VESK_NO_SANITIZE_ADDRESS int ProcessBufferHeap::listBlocksInUse() const {
    int inUse = 0;
    for (const Granule* block = m_begin; block < m_top;) {
        const int64_t count = block->count;
        if (count < 0) {
            block += -count;
            continue;
        }
        os::Printer::logf(ELL_ERROR, "0x%08lx: %8d", reinterpret_cast<unsigned long>(block + 1),
                          static_cast<int>(block->bytes));
        ++inUse;
        block += count;
    }
    return inUse;
}

void ProcessBufferHeap::freeArenaAtEngineStop() {
    if (!hasArena() || m_begin == m_end) {
        return;
    }
    if (hasBlocksInUse()) {
        os::Printer::log("Freeing process buffer heap would fail due to the following allocated blocks:", ELL_ERROR);
        listBlocksInUse();
        os::Printer::log("Freeing anyways (at Vantor exit)", ELL_ERROR);
    }
    freeArena();
}

} // namespace vantor::core
