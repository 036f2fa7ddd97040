#pragma once

#include "vantor/video/IBuffer.h"

#include <cstdint>

namespace vantor::video {

// A mapping of one whole buffer that follows the buffer it is reset to and ends with the object. Writing maps
// use the range mapping (access 4), reading ones the whole mapping (access 1).
class CBufferMapping {
public:
    CBufferMapping() = default;
    CBufferMapping(const Ptr<IBuffer>& buffer, uint32_t access) { reset(buffer, access); }
    ~CBufferMapping() { unmap(); }
    CBufferMapping(const CBufferMapping&) = delete;
    CBufferMapping& operator=(const CBufferMapping&) = delete;

    // Nothing when the buffer is the one held; otherwise ends the current mapping and maps the new buffer (none
    // for null).
    void reset(const Ptr<IBuffer>& buffer, uint32_t access) {
        if (buffer == m_buffer) {
            return;
        }
        unmap();
        m_buffer = buffer;
        if (m_buffer) {
            m_data = static_cast<uint8_t*>(access >= IBuffer::kAccessWriteClient
                                               ? m_buffer->mapRange(access, 0, IBuffer::kRangeNone)
                                               : m_buffer->map(access));
        }
    }

    uint8_t* getData() const { return m_data; }
    const Ptr<IBuffer>& getBuffer() const { return m_buffer; }

private:
    void unmap() {
        if (m_data != nullptr) {
            m_buffer->unmap();
            m_data = nullptr;
        }
    }

    Ptr<IBuffer> m_buffer;
    uint8_t* m_data = nullptr;
};

} // namespace vantor::video
