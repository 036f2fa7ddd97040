#pragma once

#include "vantor/io/CBkfWriteFile.h"

namespace vantor::io {

// A write file that keeps the checksum registry's entry of its name up to date: a truncating file
// restarts a registered entry at checksum 0 and tracks it, and every write continues the entry's
// checksum over the bytes written. Names the registry does not know are left alone.
class CBkfChecksumWriteFile : public CBkfWriteFile {
public:
    CBkfChecksumWriteFile(const char* name, bool append);

    int32_t write(const void* buffer, int32_t count) override;
};

} // namespace vantor::io
