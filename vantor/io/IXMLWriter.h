#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"

#include <vector>

namespace vantor::io {

class IWriteFile;

// Writes XML to an engine write file as UTF-32 little-endian text: every wide character becomes
// one 32-bit little-endian unit. Texts are zero-terminated wide strings.
class IXMLWriter : public IReferenceCounted {
public:
    using StringList = std::vector<core::stringw, core::SAllocator<core::stringw>>;

    // The byte-order mark, the XML declaration and a line break.
    virtual void writeHeader() = 0;
    // An element start indented by the depth, with up to five attributes (a pair with a null name
    // or value is left out); empty writes " />", else ">" and the depth grows.
    virtual void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                              const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                              const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                              const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                              const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                              const wchar_t* attr5Value = nullptr) = 0;
    // The same with the attributes from two lists, up to the end of the shorter one.
    virtual void writeElement(const wchar_t* name, bool empty, const StringList& names, const StringList& values) = 0;
    virtual void writeComment(const wchar_t* comment) = 0;
    // Lowers the depth and closes the element, indented unless text was written last.
    virtual void writeClosingTag(const wchar_t* name) = 0;
    // The text with &, <, >, " and line ends escaped.
    virtual void writeText(const wchar_t* text) = 0;
    // A carriage return.
    virtual void writeLineBreak() = 0;
};

// A writer over the file; a null file gives a writer that writes nothing.
Ptr<IXMLWriter> createXMLWriter(IWriteFile* file);

} // namespace vantor::io
