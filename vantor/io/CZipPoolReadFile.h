#pragma once

#include "vantor/io/CLimitReadFile.h"

#include <cstdint>

namespace vantor::io {

class CZipReader;

// A stored ZIP member read through one handle of its reader's pool: a window over the handle itself.
// It keeps the reader alive and gives the handle back when it is destroyed.
class CZipPoolReadFile : public CLimitReadFile {
public:
    // A window of size bytes from start on the handle. Handle id 0 is the archive file itself.
    CZipPoolReadFile(CZipReader* reader, IReadFile* handle, int32_t handleId, int32_t start, int32_t size,
                     const char* name);
    ~CZipPoolReadFile() override;

    int32_t getHandleId() const { return m_handleId; }

private:
    Ptr<CZipReader> m_reader;
    int32_t m_handleId;
};

} // namespace vantor::io
