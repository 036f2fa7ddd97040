#include "vantor/io/CAsyncReadDescPool.h"

#include "bkf/SpinLock.h"
#include "vantor/memory/VantorAlloc.h"

namespace vantor::io {

char* CAsyncReadDescPool::EngineAllocator::malloc(size_type bytes) {
    return static_cast<char*>(VantorAlloc(bytes, memory::EMH_DEFAULT));
}

void CAsyncReadDescPool::EngineAllocator::free(char* block) {
    VantorFree(block);
}

CAsyncReadDescPool& CAsyncReadDescPool::getInstance() {
    // Never destroyed: the reader thread may still hand descriptors back while the program ends.
    static CAsyncReadDescPool* const instance = new CAsyncReadDescPool();
    return *instance;
}

CAsyncReadDescPool::CAsyncReadDescPool()
    : m_mutex(0), m_pool(sizeof(CBkfReadFile::SAsyncReadDesc), kFirstBlockCount, 0) {}

CBkfReadFile::SAsyncReadDesc* CAsyncReadDescPool::take() {
    bkf::ScopedLock<bkf::Mutex> hold(m_mutex);
    // The ordered form keeps the free list in address order, also when it adds a new block.
    return static_cast<CBkfReadFile::SAsyncReadDesc*>(m_pool.ordered_malloc());
}

void CAsyncReadDescPool::give(CBkfReadFile::SAsyncReadDesc* descriptor) {
    bkf::ScopedLock<bkf::Mutex> hold(m_mutex);
    m_pool.ordered_free(descriptor);
}

std::size_t CAsyncReadDescPool::getCapacity() {
    bkf::ScopedLock<bkf::Mutex> hold(m_mutex);
    // Blocks double from the first one without a limit, so the next block's size tells how many
    // descriptors the blocks so far hold.
    return m_pool.get_next_size() - kFirstBlockCount;
}

} // namespace vantor::io
