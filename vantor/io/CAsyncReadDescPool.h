#pragma once

#include "bkf/Mutex.h"
#include "vantor/io/CBkfReadFile.h"

#include <boost/pool/pool.hpp>

#include <cstddef>

namespace vantor::io {

// The process-wide pool of asynchronous read descriptors. Its first block holds 32 descriptors and
// each further block twice as many as the one before; freed descriptors return to a free list kept
// in address order, so the lowest free one is reused first. Blocks are never released: the pool
// lives for the whole process and only grows when more reads are in flight than ever before.
class CAsyncReadDescPool {
public:
    static constexpr std::size_t kFirstBlockCount = 32;

    static CAsyncReadDescPool& getInstance();

    CAsyncReadDescPool();
    CAsyncReadDescPool(const CAsyncReadDescPool&) = delete;
    CAsyncReadDescPool& operator=(const CAsyncReadDescPool&) = delete;

    // A descriptor, left as the last user left it; a new block when none is free.
    CBkfReadFile::SAsyncReadDesc* take();
    void give(CBkfReadFile::SAsyncReadDesc* descriptor);
    // Descriptors in all blocks taken so far.
    std::size_t getCapacity();

private:
    // Blocks come from the engine's allocation hooks.
    struct EngineAllocator {
        using size_type = std::size_t;
        using difference_type = std::ptrdiff_t;
        static char* malloc(size_type bytes);
        static void free(char* block);
    };

    bkf::Mutex m_mutex;
    boost::pool<EngineAllocator> m_pool;
};

} // namespace vantor::io
