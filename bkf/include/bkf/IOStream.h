#pragma once

#include "bkf/Stream.h"
#include "bkf/StreamPosition.h"

namespace bkf {

// A stream with a size, a position and capabilities. Holders of a stream through this interface
// ask IsOpen before GetSize.
class IOStream : public Stream {
public:
    virtual bool CanWrite() const = 0;
    virtual bool CanRead() const = 0;
    virtual int GetSize() const = 0;
    virtual bool CanSeek() const = 0;
    virtual bool Seek(int /*offset*/, int /*origin*/) { return false; }
    virtual int Tell() = 0;
    virtual int Peek(void* /*buffer*/, int /*count*/) { return 0; }

    bool IsOpen() const { return m_open; }
    int GetLastError() const { return m_lastError; }

protected:
    int m_lastError = 0; // 0 after a successful operation
    bool m_open = false;
    StreamPosition m_position;
};

} // namespace bkf
