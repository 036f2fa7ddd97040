#pragma once

#include "vantor/io/IWriteFile.h"
#include "vantor/io/IXMLWriter.h"

#include <cstdint>

namespace vantor::io {

// The XML writer over an engine write file. Element and attribute names are written as given once
// they are known to be names: a name that is empty or holds white space, a control character or
// one of < > & " ' / = ! ? would change the markup, so its element, closing tag or attribute is
// left out like a null name.
class CXMLWriter : public IXMLWriter {
public:
    // A null file is valid: the writer then writes nothing.
    explicit CXMLWriter(IWriteFile* file);

    void writeHeader() override;
    void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                      const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                      const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                      const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                      const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                      const wchar_t* attr5Value = nullptr) override;
    void writeElement(const wchar_t* name, bool empty, const StringList& names, const StringList& values) override;
    void writeComment(const wchar_t* comment) override;
    void writeClosingTag(const wchar_t* name) override;
    void writeText(const wchar_t* text) override;
    void writeLineBreak() override;

    int32_t getDepth() const { return m_depth; }

    // True when the text can stand as an element or attribute name without changing the markup.
    static bool isWritableName(const wchar_t* name);

private:
    void writeElementStart(const wchar_t* name);
    void writeElementEnd(bool empty);
    void writeAttribute(const wchar_t* name, const wchar_t* value);
    void writeIndent();
    // Each character as one 32-bit little-endian unit, in one write.
    void writeCharacters(const wchar_t* text, std::size_t length);
    void writeCharacters(const wchar_t* text);

    Ptr<IWriteFile> m_file;
    int32_t m_depth = 0;
    bool m_textWrittenLast = false;
};

} // namespace vantor::io
