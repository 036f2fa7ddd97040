/*
 * Serves reads by copying straight out of a block of memory. The sequential and asynchronous reads
 * share one position, which seek keeps between 0 and the size, while readAt leaves it alone.
 * Clones point at the same bytes with a position of their own, and the shared owner decides when
 * an owned block is released.
 */
#include "vantor/io/CMemoryReadFile.h"

#include "vantor/memory/VantorAlloc.h"

#include <cstring>
#include <utility>

namespace vantor::io {

CMemoryReadFile::CMemoryReadFile(const void* memory, int32_t size, const char* name, std::shared_ptr<const void> owner)
    : m_buffer(static_cast<const uint8_t*>(memory)), m_owner(std::move(owner)), m_size(size),
      m_name(name != nullptr ? name : "") {}

int32_t CMemoryReadFile::read(void* buffer, int32_t count) {
    // At the very end 0 bytes are left; a negative count also ends in the n <= 0 answer, before
    // the cast to size_t could make it huge.
    const int64_t left = static_cast<int64_t>(m_size) - m_position;
    const int32_t n = static_cast<int32_t>(count < left ? count : left);
    if (n <= 0) {
        return 0;
    }
    std::memcpy(buffer, m_buffer + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int32_t CMemoryReadFile::readAt(void* buffer, int32_t count, int32_t offset) {
    if (offset < 0 || offset >= m_size || count <= 0) {
        return 0;
    }
    // The offset is below the size here, so the subtraction can't overflow: size 10, offset 8 and
    // count 5 copy 2 bytes.
    const int32_t n = count < m_size - offset ? count : m_size - offset;
    std::memcpy(buffer, m_buffer + offset, static_cast<size_t>(n));
    return n;
}

bool CMemoryReadFile::readAsync(void* buffer, int32_t count, AsyncReadCallback callback, void* userData) {
    const int32_t n = read(buffer, count);
    if (callback != nullptr) {
        callback(n, n == 0, this, userData);
    }
    return true;
}

bool CMemoryReadFile::readAsyncAt(void* buffer, int32_t count, int32_t offset, AsyncReadCallback callback,
                                  void* userData) {
    // Unlike readAt, this moves the file's position. A refused offset leaves it unchanged and is
    // reported through the callback, not the result.
    if (!seek(offset, false)) {
        if (callback != nullptr) {
            callback(0, true, this, userData);
        }
        return true;
    }
    return readAsync(buffer, count, callback, userData);
}

bool CMemoryReadFile::seek(int32_t position, bool relative) {
    // A target past the end is refused, not clipped: from 8 in a block of 10, a relative 5 gives
    // 13 and the position stays 8.
    const int64_t target = relative ? static_cast<int64_t>(m_position) + position : position;
    if (target < 0 || target > m_size) {
        return false;
    }
    m_position = static_cast<int32_t>(target);
    return true;
}

Ptr<IReadFile> CMemoryReadFile::clone(bool keepPosition) {
    Ptr<CMemoryReadFile> copy(new CMemoryReadFile(m_buffer, m_size, m_name.c_str(), m_owner));
    if (keepPosition) {
        copy->m_position = m_position;
    }
    return copy;
}

const void* CMemoryReadFile::getBuffer(int32_t* position) const {
    if (position != nullptr) {
        *position = m_position;
    }
    return m_buffer;
}

Ptr<IReadFile> createMemoryReadFile(const void* memory, int32_t size, const char* name, bool deleteWhenDropped) {
    if (memory == nullptr) {
        return nullptr;
    }
    std::shared_ptr<const void> owner;
    if (deleteWhenDropped) {
        owner.reset(memory, [](const void* block) { VantorFree(const_cast<void*>(block)); });
    }
    return Ptr<IReadFile>(new CMemoryReadFile(memory, size, name, std::move(owner)));
}

} // namespace vantor::io
