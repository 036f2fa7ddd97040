/*
 * Forwards the XML reader's size and read requests to the file it holds.
 */
#include "vantor/io/CXMLFileReadCallBack.h"

namespace vantor::io {

int32_t CXMLFileReadCallBack::read(void* buffer, int32_t count) {
    return m_file->read(buffer, count);
}

int32_t CXMLFileReadCallBack::getSize() const {
    return m_file->getSize();
}

} // namespace vantor::io
