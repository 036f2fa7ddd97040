/*
 * Appends written bytes to a string; a null buffer or a count of zero or less adds nothing and
 * returns 0.
 */
#include "tools/vantor/StringWriteFile.h"

#include <cstddef>

namespace tools {

int32_t StringWriteFile::write(const void* buffer, int32_t count) {
    if (buffer == nullptr || count <= 0) {
        return 0;
    }
    m_bytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    return count;
}

} // namespace tools
