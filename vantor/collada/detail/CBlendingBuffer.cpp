/*
 * Takes and returns the storage of a blending buffer on the process-buffer heap. A resize releases
 * the old block before it takes the new one, so a buffer may change its count only while its block
 * is the last one taken.
 */
#include "vantor/collada/detail/CBlendingBuffer.h"

#include "vantor/memory/ProcessBuffer.h"
#include "vantor/memory/SProcessBufferAllocator.h"

#include <cassert>
#include <cstddef>

namespace vantor::collada::detail {

CBlendingBuffer::CBlendingBuffer(const Ptr<CAnimationTreeCookie>& cookie, uint32_t recordCount)
    : IBlendingBuffer(cookie) {
    allocate(recordCount);
}

CBlendingBuffer::~CBlendingBuffer() {
    release();
}

void CBlendingBuffer::resize(uint32_t recordCount) {
    if (recordCount == m_count) {
        return;
    }
    release();
    allocate(recordCount);
}

void CBlendingBuffer::allocate(uint32_t recordCount) {
    m_count = recordCount;
    const std::size_t bytes = std::size_t{recordCount} * (m_cookie != nullptr ? m_cookie->getTotalValueSize() : 0);
    // Zero records or a null cookie take no block: m_data stays null, and release then has nothing
    // to return.
    if (bytes != 0) {
        m_data = core::SProcessBufferAllocator<uint8_t>().allocate(bytes);
    }
}

void CBlendingBuffer::release() {
    if (m_data == nullptr) {
        return;
    }
    assert(core::isLastProcessBuffer(m_data) && "blending buffers are released in the reverse order of allocation");
    core::SProcessBufferAllocator<uint8_t>().deallocate(m_data, 0);
    m_data = nullptr;
}

} // namespace vantor::collada::detail
