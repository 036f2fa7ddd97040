#pragma once

#include "vantor/io/CBkfReadFile.h"

namespace vantor::io {

// The file of an unzipped-archive directory: a framework-backed file on the member's path that
// reports the member's name.
class CUnzipReadFile : public CBkfReadFile {
public:
    CUnzipReadFile(const char* path, const char* memberName);

    const char* getFileName() const override { return m_memberName.c_str(); }

private:
    core::stringc m_memberName;
};

} // namespace vantor::io
