/*
 * Passes the path to the base and copies the member name.
 */
#include "vantor/io/CUnzipReadFile.h"

namespace vantor::io {

CUnzipReadFile::CUnzipReadFile(const char* path, const char* memberName)
    : CBkfReadFile(path), m_memberName(memberName != nullptr ? memberName : "") {}

} // namespace vantor::io
