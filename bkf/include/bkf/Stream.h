#pragma once

#include <cstdint>

namespace bkf {

class Stream;

// Called when an asynchronous read ends: the bytes read (or -1 on failure), the stream and the
// caller's value.
using ReadASyncCallback = void (*)(int result, Stream* stream, void* userData);

// The root of the framework's streams. Transfers answer 0 (nothing moved) unless a stream
// replaces them.
class Stream {
public:
    Stream() = default;
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    virtual void Close() = 0;
    virtual int Read(void* /*buffer*/, int /*count*/) { return 0; }
    virtual int ReadWithOffset(void* /*buffer*/, int /*count*/, int /*offset*/) { return 0; }
    virtual int Write(const void* /*data*/, int /*count*/) { return 0; }
    virtual bool ReadASync(void* /*buffer*/, int /*count*/, int /*offset*/, ReadASyncCallback /*callback*/,
                           void* /*userData*/) {
        return false;
    }
};

} // namespace bkf
