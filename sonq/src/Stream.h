#pragma once

#include "sonq/src/EngineAllocated.h"

namespace sonq {

class StreamCursor;

// The bytes of one data source, read through cursors (one per decoding cursor). Memory streams hand out
// pointers into their own bytes; file streams read their file.
class Stream : public EngineAllocated {
public:
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    virtual void Init() {}
    virtual void Uninit() {}
    virtual int GetSize() = 0;
    // A new cursor at the start, or null when the stream has nothing to read.
    virtual StreamCursor* CreateCursor() = 0;
    // Destroys a cursor this stream made; null is ignored.
    virtual void DestroyCursor(StreamCursor* cursor) = 0;
    virtual bool IsFileBacked() = 0;
};

// A read position in a stream, which must outlive it. Seek origins are those of fseek: 0 the start,
// 1 the current position, 2 the end (Seek(0, 2) is at the end, Seek(-1, 2) on the last byte).
class StreamCursor : public EngineAllocated {
public:
    StreamCursor() = default;
    StreamCursor(const StreamCursor&) = delete;
    StreamCursor& operator=(const StreamCursor&) = delete;
    virtual ~StreamCursor() = default;

    virtual void Open() {}
    virtual void Close() {}
    // 0 on success; -1 for a target before the start or past the end, the position then unchanged.
    virtual int Seek(int offset, int origin) = 0;
    virtual bool CanSeek() { return true; }
    virtual int Tell() = 0;
    // Copies up to count bytes; the bytes copied.
    virtual int Read(void* buffer, int count) = 0;
    // Makes up to count bytes available at *buffer: a pointer into the stream's memory when IsDirect,
    // else copied into the caller's buffer. The bytes made available.
    virtual int ReadDirect(void** buffer, int count) = 0;
    virtual bool IsEndOfStream() = 0;
    virtual bool IsDirect() = 0;
};

} // namespace sonq
