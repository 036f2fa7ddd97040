#pragma once

#include "bkf/FileStream.h"
#include "vantor/core/stringc.h"
#include "vantor/io/IWriteFile.h"

#include <cstdint>

namespace vantor::io {

// A write file over the framework's file stream, in the data location. Appending opens an existing
// file for update at its end, after checking its content against the checksum registry; otherwise
// the file is created or truncated.
class CBkfWriteFile : public IWriteFile {
public:
    // An empty name opens nothing.
    CBkfWriteFile(const char* name, bool append);
    ~CBkfWriteFile() override;

    // 0 when the stream did not open.
    int32_t write(const void* buffer, int32_t count) override;
    void flush() override {}
    // The stream's answer; false when it did not open.
    bool seek(int32_t position, bool relative = false) override;
    int32_t getPos() const override;
    const char* getFileName() const override { return m_name.c_str(); }
    const char* getFullPath() const override { return m_stream.GetLocation(); }

    bool isOpen() const { return m_open; }

protected:
    core::stringc m_name;
    // Tell moves nothing but is not const on the framework's stream.
    mutable bkf::FileStream m_stream;
    bool m_open = false;
};

// A checksum write file when withChecksum is set, else a plain one; null when the stream did not
// open (an empty name never opens, and appending needs an existing file).
Ptr<IWriteFile> createWriteFile(const char* name, bool append, bool withChecksum);

} // namespace vantor::io
