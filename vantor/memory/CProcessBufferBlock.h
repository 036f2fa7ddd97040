#pragma once

#include "vantor/memory/ProcessBuffer.h"

#include <cstddef>
#include <cstdint>

namespace vantor::core {

// A scratch block of the calling thread's process-buffer heap that may fall back to the general heap:
// the fallback flag is set while the block lives and restored after it is released. Blocks nest like
// calls; null when no memory could be had.
class CProcessBufferBlock {
public:
    explicit CProcessBufferBlock(std::size_t size) : m_fallback(getProcessBufferFallback()) {
        setProcessBufferFallback(true);
        m_block = static_cast<uint8_t*>(allocProcessBuffer(size));
    }
    ~CProcessBufferBlock() {
        releaseProcessBuffer(m_block);
        setProcessBufferFallback(m_fallback);
    }
    CProcessBufferBlock(const CProcessBufferBlock&) = delete;
    CProcessBufferBlock& operator=(const CProcessBufferBlock&) = delete;

    uint8_t* get() const { return m_block; }

private:
    bool m_fallback;
    uint8_t* m_block;
};

} // namespace vantor::core
