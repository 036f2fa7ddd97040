/*
 * Passes writes on to the base class, then feeds the bytes it accepted to the checksum registry
 * under the file's name.
 */
#include "vantor/io/CBkfChecksumWriteFile.h"

#include "bkf/CrcRegistry.h"

#include <cstddef>

namespace vantor::io {

CBkfChecksumWriteFile::CBkfChecksumWriteFile(const char* name, bool append) : CBkfWriteFile(name, append) {
    if (m_open && !append) {
        bkf::CrcRegistry::Set(m_name.c_str(), 0, true);
    }
}

int32_t CBkfChecksumWriteFile::write(const void* buffer, int32_t count) {
    const int32_t written = CBkfWriteFile::write(buffer, count);
    // After a short write only the accepted bytes count.
    if (written > 0) {
        bkf::CrcRegistry::Append(m_name.c_str(), buffer, static_cast<std::size_t>(written));
    }
    return written;
}

} // namespace vantor::io
