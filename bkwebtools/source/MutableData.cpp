/*
 * Keeps a byte block grown by realloc in granularity steps. Append and Resize both go through
 * Reserve and change the size only once it has succeeded, so a failed growth leaves the contents
 * alone.
 */
#include "bkwebtools/source/MutableData.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace bkwt {

MutableData::MutableData(unsigned granularity) {
    // Doubles from 4, so a granularity of 20 becomes 32; the second test stops before doubling
    // could wrap to 0.
    while (m_granularity < granularity && m_granularity <= std::numeric_limits<unsigned>::max() / 2) {
        m_granularity *= 2;
    }
}

MutableData::~MutableData() {
    std::free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
    m_capacity = 0;
}

bool MutableData::Reserve(unsigned size) {
    if (size <= m_capacity) {
        return true;
    }
    // Granularity is a power of two: round up by masking, refusing a size that would wrap.
    const unsigned mask = m_granularity - 1;
    if (size > std::numeric_limits<unsigned>::max() - mask) {
        return false;
    }
    // With granularity 16 and size 17 this is (17 + 15) & ~15 = 32.
    const unsigned capacity = (size + mask) & ~mask;
    // Held apart from m_bytes, because a failed realloc returns null and leaves the old block
    // valid.
    void* grown = std::realloc(m_bytes, capacity);
    if (grown == nullptr) {
        return false;
    }
    m_bytes = static_cast<uint8_t*>(grown);
    m_capacity = capacity;
    return true;
}

bool MutableData::Append(const void* bytes, unsigned count) {
    if (bytes == nullptr || count == 0 || count > std::numeric_limits<unsigned>::max() - m_size) {
        return false;
    }
    if (!Reserve(m_size + count)) {
        return false;
    }
    std::memcpy(m_bytes + m_size, bytes, count);
    m_size += count;
    return true;
}

bool MutableData::Resize(unsigned size) {
    if (!Reserve(size)) {
        return false;
    }
    // Bytes gained by growing are not set here, and shrinking keeps the capacity.
    m_size = size;
    return true;
}

bool MutableData::GetData(const uint8_t*& bytes, unsigned& size) const {
    bytes = m_bytes;
    size = m_size;
    return true;
}

} // namespace bkwt
