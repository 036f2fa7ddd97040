#pragma once

#include "vantor/io/IAttributes.h"
#include "vantor/io/IXMLWriter.h"

namespace vantor::io {

// Writes an attribute container in its XML form (see CXMLAttributesReader): the container's
// current group, normally the root, with everything below it. Made on the stack for one writing.
class CXMLAttributesWriter {
public:
    // Takes a reference on the writer. elementName (null for "attributes") is the caller's and must
    // outlive the writer.
    CXMLAttributesWriter(IXMLWriter* writer, bool writeXMLHeader, const wchar_t* elementName = nullptr);
    virtual ~CXMLAttributesWriter();

    // Always true. The container's current group is the same afterwards.
    virtual bool write(IAttributes* attributes);

private:
    // The group's start tag (named groups only) and its attributes.
    void writeGroupStart(IAttributes* attributes);
    // The group's end tag (named groups only).
    void writeGroupEnd(IAttributes* attributes);
    void writeAttribute(IAttributes* attributes, int32_t index);

    Ptr<IXMLWriter> m_writer;
    bool m_writeXMLHeader;
    const wchar_t* m_elementName;
};

} // namespace vantor::io
