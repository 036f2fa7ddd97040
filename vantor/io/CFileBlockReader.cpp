#include "vantor/io/CFileBlockReader.h"

#include <cstdint>
#include <limits>

namespace vantor::io {

int32_t CFileBlockReader::read(uint32_t size, uint32_t offset, void* buffer) {
    constexpr uint32_t largest = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    if (!m_file || size > largest || offset > largest) {
        return 0;
    }
    if (!m_file->seek(static_cast<int32_t>(offset), false)) {
        return 0; // a failed seek would read from wherever the file stood
    }
    return m_file->read(buffer, static_cast<int32_t>(size));
}

} // namespace vantor::io
