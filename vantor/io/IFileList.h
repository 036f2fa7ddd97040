#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::io {

// The entries of one directory listing.
class IFileList : public IReferenceCounted {
public:
    virtual int32_t getFileCount() const = 0;
    // Null out of range.
    virtual const char* getFileName(int32_t index) const = 0;
    // Null out of range.
    virtual const char* getFullFileName(int32_t index) const = 0;
    // False out of range.
    virtual bool isDirectory(int32_t index) const = 0;
};

} // namespace vantor::io
