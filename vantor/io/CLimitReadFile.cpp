/*
 * Presents a byte range of another read file as a file of its own. The start, end and position are
 * kept as offsets in the underlying file, while callers pass offsets counted from the start of the
 * range. Reads hand the underlying file an explicit offset, so they do not depend on where it
 * stands.
 */
#include "vantor/io/CLimitReadFile.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace vantor::io {

// The window starts where the underlying file stands now, so seek it first; it must not be null.
CLimitReadFile::CLimitReadFile(IReadFile* underlying, int32_t size, const char* name, const char* fullPathOverride,
                               bool cloneUnderlying)
    : CLimitReadFile(underlying, underlying->getPos(), size, name, fullPathOverride, cloneUnderlying) {}

CLimitReadFile::CLimitReadFile(IReadFile* underlying, int32_t start, int32_t size, const char* name,
                               const char* fullPathOverride, bool cloneUnderlying)
    : m_name(name != nullptr ? name : ""), m_start(start), m_end(start),
      m_file(cloneUnderlying ? underlying->clone(true) : Ptr<IReadFile>(underlying)), m_position(start) {
    // The end stays within 32 bits whatever size an archive's directory claims.
    const int64_t end = static_cast<int64_t>(m_start) + (size > 0 ? size : 0);
    // A start of 2,000,000,000 with a size of 1,000,000,000 is cut to end at 2,147,483,647.
    m_end = static_cast<int32_t>(end < std::numeric_limits<int32_t>::max() ? end : std::numeric_limits<int32_t>::max());
    if (fullPathOverride != nullptr) {
        m_fullPath = fullPathOverride;
    } else {
        m_fullPath = underlying->getFullPath();
        m_fullPath += '/';
        m_fullPath += m_name;
    }
}

CLimitReadFile::CLimitReadFile(const CLimitReadFile& source, Ptr<IReadFile> underlying, bool keepPosition)
    : m_name(source.m_name), m_fullPath(source.m_fullPath), m_start(source.m_start), m_end(source.m_end),
      m_file(std::move(underlying)), m_position(keepPosition ? source.m_position : source.m_start) {}

int32_t CLimitReadFile::read(void* buffer, int32_t count) {
    if (m_position >= m_end || count <= 0) {
        return 0;
    }
    const int32_t left = m_end - m_position;
    // In a window from 100 to 150, a read of 20 at position 140 asks for 10.
    const int32_t got = m_file->readAt(buffer, count < left ? count : left, m_position);
    if (got > 0) {
        m_position += got;
    }
    return got;
}

int32_t CLimitReadFile::readAt(void* buffer, int32_t count, int32_t offset) {
    // Added in 64 bits so that a large offset cannot overflow. The window's position stays put,
    // unlike in readAsyncAt.
    const int64_t absolute = static_cast<int64_t>(m_start) + offset;
    if (offset < 0 || absolute >= m_end || count <= 0) {
        return 0;
    }
    const int64_t left = m_end - absolute;
    return m_file->readAt(buffer, static_cast<int32_t>(count < left ? count : left), static_cast<int32_t>(absolute));
}

bool CLimitReadFile::readAsync(void* buffer, int32_t count, AsyncReadCallback callback, void* userData) {
    return readAsyncAt(buffer, count, getPos(), callback, userData);
}

bool CLimitReadFile::readAsyncAt(void* buffer, int32_t count, int32_t offset, AsyncReadCallback callback,
                                 void* userData) {
    const int64_t absolute = static_cast<int64_t>(m_start) + offset;
    if (offset < 0 || absolute >= m_end) {
        if (offset >= 0) {
            // An offset at or past the end parks the position there; a negative one leaves it
            // alone.
            m_position = m_end;
        }
        return false;
    }
    m_position = static_cast<int32_t>(absolute);
    const int32_t left = m_end - m_position;
    const int32_t n = count <= 0 ? 0 : count < left ? count : left;
    const bool started = m_file->readAsyncAt(buffer, n, m_position, callback, userData);
    // The position moves by the amount asked for at once, without waiting for the bytes.
    if (n > 0) {
        m_position += n;
    }
    return started;
}

bool CLimitReadFile::seek(int32_t position, bool relative) {
    int64_t target = relative ? static_cast<int64_t>(m_position) + position : static_cast<int64_t>(m_start) + position;
    if (target < m_start) {
        return false;
    }
    // In a window from 100 to 150, a relative seek of 20 from 140 stops at 150, but an absolute
    // seek to 60 is refused.
    if (target > m_end) {
        if (!relative) {
            return false;
        }
        target = m_end;
    }
    // Only the window moves: reads go to the underlying file at the window's own offset.
    m_position = static_cast<int32_t>(target);
    return true;
}

Ptr<IReadFile> CLimitReadFile::clone(bool keepPosition) {
    // The underlying file is cloned too, so the two windows do not share one file object.
    return Ptr<IReadFile>(new CLimitReadFile(*this, m_file->clone(true), keepPosition));
}

Ptr<IReadFile> createLimitReadFile(const char* name, IReadFile* underlying, int32_t size) {
    if (underlying == nullptr) {
        return nullptr;
    }
    return Ptr<IReadFile>(new CLimitReadFile(underlying, size, name, nullptr, true));
}

} // namespace vantor::io
