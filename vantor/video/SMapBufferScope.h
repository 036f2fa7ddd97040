#pragma once

#include "vantor/video/IBuffer.h"

namespace vantor::video {

// Maps a buffer for the scope's lifetime (IBuffer::map with the access) and unmaps it at the end; holds a
// reference to the buffer meanwhile. The data is null when the buffer could not be mapped.
class SMapBufferScope {
public:
    SMapBufferScope(const Ptr<IBuffer>& buffer, uint32_t access)
        : m_buffer(buffer), m_data(buffer != nullptr ? buffer->map(access) : nullptr) {}
    ~SMapBufferScope() {
        if (m_data != nullptr) {
            m_buffer->unmap();
        }
    }
    SMapBufferScope(const SMapBufferScope&) = delete;
    SMapBufferScope& operator=(const SMapBufferScope&) = delete;

    void* getData() const { return m_data; }

private:
    Ptr<IBuffer> m_buffer;
    void* m_data;
};

} // namespace vantor::video
