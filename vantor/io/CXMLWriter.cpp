/*
 * Writes XML piece by piece to a file as 32-bit little-endian units, without building a document
 * first. Non-empty start tags raise m_depth and closing tags lower it, while m_textWrittenLast
 * tells a closing tag whether it may be indented. Open element names are not remembered, so the
 * caller must pair start and closing tags itself, and a header has to come before everything else.
 */
#include "vantor/io/CXMLWriter.h"

#include <cstring>
#include <cwchar>

namespace vantor::io {

namespace {

// Goes out as FF FE 00 00, by which the XML reader recognises UTF-32 little-endian.
constexpr wchar_t kByteOrderMark = 0xFEFF;
constexpr wchar_t kDeclaration[] = L"<?xml version=\"1.0\"?>";

// The escaped form of a character in text, or null when it stands as it is.
const wchar_t* escapeOf(wchar_t c) {
    switch (c) {
    case L'&':
        return L"&amp;";
    case L'<':
        return L"&lt;";
    case L'>':
        return L"&gt;";
    case L'"':
        return L"&quot;";
    // Raw line breaks in an attribute value would be normalised to spaces by a conforming XML
    // parser; as references they survive.
    case L'\n':
        return L"&#10;";
    case L'\r':
        return L"&#13;";
    default:
        return nullptr;
    }
}

} // namespace

CXMLWriter::CXMLWriter(IWriteFile* file) : m_file(file) {}

bool CXMLWriter::isWritableName(const wchar_t* name) {
    if (name == nullptr || name[0] == L'\0') {
        return false;
    }
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
        // Where wchar_t is signed, characters widened from bytes above 0x7F are negative; the test
        // for >= 0 keeps them from counting as control characters.
        if ((*c >= 0 && *c <= L' ') || *c == 0x7F || std::wcschr(L"<>&\"'/=!?", *c) != nullptr) {
            return false;
        }
    }
    return true;
}

// Splits each character by shifts, so the byte order is the same on every machine: "<" becomes 3C
// 00 00 00.
void CXMLWriter::writeCharacters(const wchar_t* text, std::size_t length) {
    if (length == 0) {
        return;
    }
    core::stringc bytes(length * 4, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        const auto unit = static_cast<uint32_t>(text[i]);
        bytes[i * 4 + 0] = static_cast<char>(unit & 0xFF);
        bytes[i * 4 + 1] = static_cast<char>((unit >> 8) & 0xFF);
        bytes[i * 4 + 2] = static_cast<char>((unit >> 16) & 0xFF);
        bytes[i * 4 + 3] = static_cast<char>((unit >> 24) & 0xFF);
    }
    m_file->write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void CXMLWriter::writeCharacters(const wchar_t* text) {
    writeCharacters(text, std::wcslen(text));
}

void CXMLWriter::writeHeader() {
    if (m_file == nullptr) {
        return;
    }
    writeCharacters(&kByteOrderMark, 1);
    writeCharacters(kDeclaration);
    writeLineBreak();
    m_textWrittenLast = false;
}

void CXMLWriter::writeIndent() {
    for (int32_t i = 0; i < m_depth; ++i) {
        writeCharacters(L"\t", 1);
    }
}

void CXMLWriter::writeElementStart(const wchar_t* name) {
    writeIndent();
    writeCharacters(L"<", 1);
    writeCharacters(name);
}

void CXMLWriter::writeElementEnd(bool empty) {
    if (empty) {
        writeCharacters(L" />");
    } else {
        writeCharacters(L">", 1);
        // Raised only after the start tag is out, so the tag itself is indented at its parent's
        // depth.
        ++m_depth;
    }
    // Must follow the attributes: their values go through writeText, which sets the flag, and the
    // closing tag would otherwise lose its indentation.
    m_textWrittenLast = false;
}

void CXMLWriter::writeAttribute(const wchar_t* name, const wchar_t* value) {
    // A null value drops the attribute, while an empty one is written as name="".
    if (value == nullptr || !isWritableName(name)) {
        return;
    }
    writeCharacters(L" ", 1);
    writeCharacters(name);
    writeCharacters(L"=\"");
    writeText(value);
    writeCharacters(L"\"", 1);
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const wchar_t* attr1Name, const wchar_t* attr1Value,
                              const wchar_t* attr2Name, const wchar_t* attr2Value, const wchar_t* attr3Name,
                              const wchar_t* attr3Value, const wchar_t* attr4Name, const wchar_t* attr4Value,
                              const wchar_t* attr5Name, const wchar_t* attr5Value) {
    if (m_file == nullptr || !isWritableName(name)) {
        return;
    }
    writeElementStart(name);
    writeAttribute(attr1Name, attr1Value);
    writeAttribute(attr2Name, attr2Value);
    writeAttribute(attr3Name, attr3Value);
    writeAttribute(attr4Name, attr4Value);
    writeAttribute(attr5Name, attr5Value);
    writeElementEnd(empty);
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const StringList& names, const StringList& values) {
    if (m_file == nullptr || !isWritableName(name)) {
        return;
    }
    writeElementStart(name);
    // With lists of unequal length the surplus entries are ignored.
    const std::size_t count = names.size() < values.size() ? names.size() : values.size();
    for (std::size_t i = 0; i < count; ++i) {
        writeAttribute(names[i].c_str(), values[i].c_str());
    }
    writeElementEnd(empty);
}

void CXMLWriter::writeComment(const wchar_t* comment) {
    if (m_file == nullptr) {
        return;
    }
    writeCharacters(L"<!--");
    writeText(comment);
    writeCharacters(L"-->");
}

void CXMLWriter::writeClosingTag(const wchar_t* name) {
    if (m_file == nullptr || !isWritableName(name)) {
        return;
    }
    // Lowered before indenting, so the closing tag lines up with its start tag: a child opened at
    // depth 1 raised it to 2 and closes at 1 again.
    --m_depth;
    // After text, indentation would become part of the element's content.
    if (m_depth >= 1 && !m_textWrittenLast) {
        writeIndent();
    }
    writeCharacters(L"</");
    writeCharacters(name);
    writeCharacters(L">", 1);
    m_file->flush();
    m_textWrittenLast = false;
}

void CXMLWriter::writeText(const wchar_t* text) {
    if (m_file == nullptr || text == nullptr) {
        return;
    }
    core::stringw escaped;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        const wchar_t* escape = escapeOf(*c);
        if (escape != nullptr) {
            escaped += escape;
        } else {
            escaped += *c;
        }
    }
    writeCharacters(escaped.data(), escaped.size());
    m_textWrittenLast = true;
}

// Bypasses writeText, so the break is not escaped and m_textWrittenLast keeps its value.
void CXMLWriter::writeLineBreak() {
    if (m_file == nullptr) {
        return;
    }
    writeCharacters(L"\r", 1);
}

// With a null file the writer is still made, and its writing methods return without doing
// anything.
Ptr<IXMLWriter> createXMLWriter(IWriteFile* file) {
    return Ptr<IXMLWriter>(new CXMLWriter(file));
}

} // namespace vantor::io
