/*
 * Serves a block of bytes through cursors that keep only a position, so several can read it
 * independently. The constructor copies, adopts or borrows the block, and the destructor frees it
 * in the first two cases only. Cursors read the block in place, so it and the stream must outlive
 * them.
 */
#include "sonq/src/StreamMemory.h"

#include "sonq/src/SonqMemory.h"

#include <algorithm>
#include <cstring>

namespace sonq {

StreamMemory::StreamMemory(const StreamMemoryParams* params) {
    if (params == nullptr) {
        return;
    }
    m_size = params->size;
    m_ownsData = (params->copy != 0 || params->takeOwnership != 0) ? 1 : 0;
    // With both flags set, adoption wins and no copy is made.
    if (params->copy != 0 && params->takeOwnership == 0) {
        if (m_size < 1) {
            // The data pointer stays null, so CreateCursor returns null.
            return;
        }
        m_data = static_cast<uint8_t*>(SonqAlloc(static_cast<size_t>(m_size), vantor::memory::EMH_DEFAULT));
        if (m_data == nullptr) {
            m_size = 0;
            return;
        }
        std::memcpy(m_data, params->data, static_cast<size_t>(m_size));
        return;
    }
    // Adopted or borrowed: the caller's block itself.
    m_data = static_cast<uint8_t*>(const_cast<void*>(params->data));
}

StreamMemory::~StreamMemory() {
    if (m_data != nullptr && m_ownsData != 0) {
        PoolFree(m_data);
    }
}

StreamCursor* StreamMemory::CreateCursor() {
    return m_data != nullptr ? NewPooled<StreamMemoryCursor>(this) : nullptr;
}

void StreamMemory::DestroyCursor(StreamCursor* cursor) {
    Delete(cursor);
}

int StreamMemoryCursor::Seek(int offset, int origin) {
    const int32_t size = m_stream != nullptr ? m_stream->GetSize() : 0;
    int64_t target = m_position;
    if (origin == 0) {
        target = offset;
    } else if (origin == 1) {
        // Widened before adding, so a large offset fails the range check instead of overflowing.
        target = int64_t{m_position} + offset;
    } else if (origin == 2) {
        target = int64_t{size} + offset;
    }
    if (target < 0 || target > size) {
        return -1;
    }
    m_position = static_cast<int32_t>(target);
    return 0;
}

int StreamMemoryCursor::Available(int count) const {
    if (m_stream == nullptr || m_stream->GetData() == nullptr || count < 1) {
        return 0;
    }
    // With size 10 and position 8, a request for 4 bytes gives 2; at the end it gives 0.
    return std::max(0, std::min(count, m_stream->GetSize() - m_position));
}

int StreamMemoryCursor::Read(void* buffer, int count) {
    const int bytes = buffer != nullptr ? Available(count) : 0;
    if (bytes > 0) {
        std::memcpy(buffer, m_stream->GetData() + m_position, static_cast<size_t>(bytes));
        m_position += bytes;
    }
    return bytes;
}

int StreamMemoryCursor::ReadDirect(void** buffer, int count) {
    if (m_stream == nullptr || m_stream->GetData() == nullptr || count < 1) {
        return 0;
    }
    // No bytes move: the caller reads them where they are.
    *buffer = const_cast<uint8_t*>(m_stream->GetData()) + m_position;
    // At the end this is 0 and *buffer points one past the last byte, so the caller must go by the
    // count, not the pointer.
    const int bytes = Available(count);
    m_position += bytes;
    return bytes;
}

bool StreamMemoryCursor::IsEndOfStream() {
    return m_position == (m_stream != nullptr ? m_stream->GetSize() : 0);
}

Stream* MemoryStreamFactory(const void* params) {
    return New<StreamMemory>(static_cast<const StreamMemoryParams*>(params));
}

} // namespace sonq
