#pragma once

#include "vantor/io/IReadFile.h"

#include <cstdint>

namespace vantor::io {

// What an XML reader reads its input through: the read file's size and bytes. Not counted; its
// creator deletes it. It holds a reference on the file while it lives.
class CXMLFileReadCallBack {
public:
    explicit CXMLFileReadCallBack(IReadFile* file) : m_file(file) {}
    virtual ~CXMLFileReadCallBack() = default;
    CXMLFileReadCallBack(const CXMLFileReadCallBack&) = delete;
    CXMLFileReadCallBack& operator=(const CXMLFileReadCallBack&) = delete;

    // The count the file's read answers.
    virtual int32_t read(void* buffer, int32_t count);
    virtual int32_t getSize() const;

private:
    Ptr<IReadFile> m_file;
};

} // namespace vantor::io
