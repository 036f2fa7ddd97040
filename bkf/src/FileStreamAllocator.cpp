/*
 * Hands out memory blocks through a replaceable pair of allocation functions, with zeroed C
 * library memory as the default.
 */
#include "bkf/FileStreamAllocator.h"

#include <atomic>
#include <cstdlib>

namespace bkf {

namespace {

void* SystemAlloc(std::size_t size) {
    return std::calloc(size > 0 ? size : 1, 1);
}

void SystemFree(void* block) {
    std::free(block);
}

std::atomic<FileStreamAllocator::AllocFunction> g_alloc{&SystemAlloc};
std::atomic<FileStreamAllocator::FreeFunction> g_free{&SystemFree};

} // namespace

void FileStreamAllocator::Install(AllocFunction alloc, FreeFunction free) {
    // One missing function brings back both defaults, so a custom function is not paired with a
    // system one.
    const bool system = alloc == nullptr || free == nullptr;
    g_alloc.store(system ? &SystemAlloc : alloc, std::memory_order_release);
    g_free.store(system ? &SystemFree : free, std::memory_order_release);
}

// Remembers the free function current at its creation, so a later Install does not change how this
// block is released.
FileStreamAllocator::Block::Block(std::size_t size)
    : m_free(g_free.load(std::memory_order_acquire)), m_block(g_alloc.load(std::memory_order_acquire)(size)) {}

FileStreamAllocator::Block::~Block() {
    if (m_block != nullptr) {
        m_free(m_block);
    }
}

} // namespace bkf
