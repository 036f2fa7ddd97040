#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/io/IReadFile.h"

#include <cstdint>

namespace vantor::io {

// A counted reference to a read file with one operation: read a number of bytes at an offset. Meshes and
// animation streaming hand it around as the source of blocks they load on demand.
class CFileBlockReader : public virtual IReferenceCounted {
public:
    explicit CFileBlockReader(const Ptr<IReadFile>& file) : m_file(file) {}

    // Seeks to offset (absolute) and reads up to size bytes into buffer; answers the bytes read. Nothing is
    // read, and 0 answered, without a file, for a size or offset that does not fit the file's signed 32-bit
    // positions, or when the seek fails.
    virtual int32_t read(uint32_t size, uint32_t offset, void* buffer);
    // The same operation under the name the streaming code uses.
    virtual int32_t readBlock(uint32_t size, uint32_t offset, void* buffer) { return read(size, offset, buffer); }

    IReadFile* getFile() const { return m_file.get(); }

private:
    Ptr<IReadFile> m_file;
};

} // namespace vantor::io
