#pragma once

#include "vantor/io/IAttributes.h"
#include "vantor/io/IXMLReader.h"

namespace vantor::io {

// Rebuilds an attribute container from its XML form: one element ("attributes" unless another name
// is given) holding an empty element per attribute, named after its type with the attributes
// "name" and "value", and a "group" element with a "name" per named group. Made on the stack for
// one reading.
class CXMLAttributesReader {
public:
    // Takes a reference on the reader. With checkElementName the reader must stand on the element
    // already; without, reading may also start before it. elementName (null for "attributes") is
    // the caller's and must outlive the reader.
    CXMLAttributesReader(IXMLReaderWide* reader, bool checkElementName, const wchar_t* elementName = nullptr);
    virtual ~CXMLAttributesReader();

    // Clears the container, then adds what the element holds until its end tag or the end of the
    // input. False only when checkElementName is set and the reader stands on another element.
    virtual bool read(IAttributes* attributes);

private:
    // One element start: a group opens, a known type name adds its attribute (with flag 0), and
    // every other element is skipped.
    void readElement(IAttributes* attributes);
    // A "stringwarray" element: "count" strings from the attributes "value0", "value1" and so on,
    // an absent one empty. A count beyond a fixed maximum is cut to it (logged).
    void readStringWArray(IAttributes* attributes, const char* name);

    Ptr<IXMLReaderWide> m_reader;
    bool m_checkElementName;
    const wchar_t* m_elementName;
};

} // namespace vantor::io
