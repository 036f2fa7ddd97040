/*
 * Keeps separate read and write positions over one growing byte vector, so bytes can be appended
 * while earlier ones are still unread.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/ByteBuffer.h"

#include <cstring>

namespace BKBaseLib {

bool ByteBuffer::Read(void* destination, uint32_t length) {
    // The sum is taken in 64 bits, so a large length cannot wrap round and pass the test.
    if (static_cast<uint64_t>(m_readPosition) + length > m_bytes.size()) {
        return false;
    }
    if (length == 0) {
        return true;
    }
    std::memcpy(destination, m_bytes.data() + m_readPosition, length);
    m_readPosition += length;
    return true;
}

void ByteBuffer::Write(const void* data, uint32_t length) {
    if (data == nullptr || length == 0) {
        return;
    }
    const size_t end = static_cast<size_t>(m_writePosition) + length;
    // The store grows only by what is missing: with the write position at 10 and length 5 it
    // becomes 15 bytes.
    if (m_bytes.size() < end) {
        m_bytes.resize(end, 0);
    }
    std::memcpy(m_bytes.data() + m_writePosition, data, length);
    m_writePosition += length;
}

bool ByteBuffer::AppendFrom(const ByteBuffer& source, int64_t position, uint32_t length) {
    // The source's read position is only a starting point and does not move. With 10 bytes stored,
    // position 9 is used as given, while -1 or 10 falls back to it.
    uint64_t start = source.m_readPosition;
    if (position >= 0 && static_cast<uint64_t>(position) < source.m_bytes.size()) {
        start = static_cast<uint64_t>(position);
    }
    if (start + length > source.m_bytes.size()) {
        return false;
    }
    // Appending to itself goes through a copy, since the resize in Write may move the storage the
    // source pointer refers to.
    if (&source == this) {
        const std::vector<uint8_t> copy(m_bytes.begin() + static_cast<ptrdiff_t>(start),
                                        m_bytes.begin() + static_cast<ptrdiff_t>(start + length));
        Write(copy.data(), length);
        return true;
    }
    Write(source.m_bytes.data() + start, length);
    return true;
}

} // namespace BKBaseLib
