/*
 * Ties the loan of a pool handle to a window's lifetime: the destructor body returns it while the
 * members holding reader and handle still exist.
 */
#include "vantor/io/CZipPoolReadFile.h"

#include "vantor/io/CZipReader.h"

namespace vantor::io {

CZipPoolReadFile::CZipPoolReadFile(CZipReader* reader, IReadFile* handle, int32_t handleId, int32_t start, int32_t size,
                                   const char* name)
    : CLimitReadFile(handle, start, size, name, nullptr, false), m_reader(reader), m_handleId(handleId) {}

CZipPoolReadFile::~CZipPoolReadFile() {
    m_reader->givePoolHandle(m_file, m_handleId, true);
}

} // namespace vantor::io
