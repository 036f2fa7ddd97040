#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::io {

class IReadFile;

// Called when an asynchronous read ends: the bytes read, whether the read fell short of the count
// asked for, the read file that served it and the caller's value, passed through unchanged.
using AsyncReadCallback = void (*)(int32_t bytesRead, bool failed, IReadFile* file, void* userData);

// A counted file the engine reads from: framework files, memory blocks, windows on archive files.
// Sizes, positions and offsets are signed 32-bit.
class IReadFile : public IReferenceCounted {
public:
    // Up to count bytes at the position, which advances by the answer; 0 at or past the end.
    virtual int32_t read(void* buffer, int32_t count) = 0;
    // A read of count bytes at the position; the callback runs when it ends (at once or on the
    // framework's reader thread). True when the read was started.
    virtual bool readAsync(void* buffer, int32_t count, AsyncReadCallback callback, void* userData) = 0;
    // As readAsync, at an offset from the start of the file.
    virtual bool readAsyncAt(void* buffer, int32_t count, int32_t offset, AsyncReadCallback callback,
                             void* userData) = 0;
    // Moves to the position (from the current one when relative); false when it cannot.
    virtual bool seek(int32_t position, bool relative = false) = 0;
    // A new file on the same data, at this file's position when keepPosition is set, else at 0.
    virtual Ptr<IReadFile> clone(bool keepPosition) = 0;
    virtual int32_t getSize() const = 0;
    virtual int32_t getPos() const = 0;
    // The name the file was opened by.
    virtual const char* getFileName() const = 0;
    virtual void setFileName(const char* name) = 0;
    virtual const char* getFullPath() const = 0;
    // The file's bytes when they lie in memory (the start of the block, not the position); the
    // position goes to *position when given. Null otherwise, and *position is left alone.
    virtual const void* getBuffer(int32_t* position = nullptr) const {
        (void)position;
        return nullptr;
    }
    // True when the whole file is one block of memory.
    virtual bool isMemoryFile() const { return false; }
    // Up to count bytes at the offset from the start of the file, without moving the position: several
    // windows on one archive file read through it at once, on any thread. 0 at or past the end; a
    // negative answer when the platform fails.
    virtual int32_t readAt(void* buffer, int32_t count, int32_t offset) = 0;
};

} // namespace vantor::io
