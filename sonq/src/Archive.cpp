#include "sonq/src/Archive.h"

namespace sonq {

Archive::Archive(const char* /*path*/, bool ignoreCase, bool ignorePaths)
    : m_ignoreCase(ignoreCase ? 1 : 0), m_ignorePaths(ignorePaths ? 1 : 0) {}

bool Archive::Lookup(const char* /*name*/, int* /*dataOffset*/, int* /*size*/) {
    return false;
}

} // namespace sonq
