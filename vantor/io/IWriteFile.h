#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::io {

// A counted file the engine writes to.
class IWriteFile : public IReferenceCounted {
public:
    // The bytes written.
    virtual int32_t write(const void* buffer, int32_t count) = 0;
    virtual void flush() = 0;
    // Moves to the position (from the current one when relative); false when it cannot.
    virtual bool seek(int32_t position, bool relative = false) = 0;
    virtual int32_t getPos() const = 0;
    // The name the file was created by.
    virtual const char* getFileName() const = 0;
    // The path the name resolved to.
    virtual const char* getFullPath() const = 0;
};

} // namespace vantor::io
