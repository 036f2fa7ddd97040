#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::io {

class IReadFile;

// The kind of the node a reader stands on.
enum E_XML_NODE_KIND : int32_t {
    EXNK_NONE = 0,        // before the first node
    EXNK_ELEMENT = 1,     // an element start, also a self-closing element
    EXNK_ELEMENT_END = 2, // an element end
    EXNK_TEXT = 3,
    EXNK_COMMENT = 4,
    EXNK_CDATA = 5,
    EXNK_UNKNOWN = 6 // "<?" ... ">": a processing instruction or the XML declaration
};

// Text formats: the one found in the input, and a reader's own.
enum E_XML_TEXT_FORMAT : int32_t {
    EXTF_ASCII = 0,    // 8-bit text without byte-order mark (and every unrecognised start)
    EXTF_8BIT = 1,     // the 8-bit reader's own format
    EXTF_UTF16_BE = 2, // starts with FE FF
    EXTF_UTF16_LE = 3, // starts with FF FE
    EXTF_UTF32_BE = 4, // starts with 00 00 FE FF
    EXTF_UTF32_LE = 5  // starts with FF FE 00 00; the wide reader's own format
};

// A pull reader over a whole XML text in memory, for 8-bit (char) or 32-bit (wchar_t) characters.
// The caller steps from node to node and asks for the current node's kind, name or content and
// attributes. It recognises elements with quoted attributes, end tags, text, comments, CDATA
// sections and processing instructions, and replaces the entities amp, lt, gt, quot, apos, #10 and
// #13. It never reports errors: malformed input gives odd nodes or ends the reading. Texts it
// answers stay valid until the next step.
template <class CharT> class IXMLReader : public IReferenceCounted {
public:
    using char_type = CharT;

    // Steps to the next node; false at the end of the text.
    virtual bool readNode() = 0;
    // Steps until an element start (true) or the end (false).
    virtual bool skipToElement() = 0;
    virtual E_XML_NODE_KIND getNodeKind() const = 0;

    // Attributes of the current element, in document order.
    virtual int32_t countAttributes() const = 0;
    // Null when the index is out of range.
    virtual const CharT* getAttributeNameAt(int32_t index) const = 0;
    virtual const CharT* getAttributeValueAt(int32_t index) const = 0;
    // The value of the first attribute of that name (case matters); null when absent.
    virtual const CharT* findAttributeValue(const CharT* name) const = 0;
    // The value, or an empty text when absent.
    virtual const CharT* findAttributeValueOrEmpty(const CharT* name) const = 0;
    // findAttributeFloat truncated toward zero (saturated at the int range; 0 for no number).
    virtual int32_t findAttributeInt(const CharT* name) const = 0;
    // getAttributeFloatAt truncated toward zero (saturated at the int range; 0 for no number).
    virtual int32_t getAttributeIntAt(int32_t index) const = 0;
    // The value as the C library's atof reads it; 0 when absent.
    virtual float findAttributeFloat(const CharT* name) const = 0;
    // The value as vantor::core::fast_atof_move reads it; 0 when out of range.
    virtual float getAttributeFloatAt(int32_t index) const = 0;

    // The element name of an element start or end; the content of a text, comment or CDATA node.
    virtual const CharT* getElementName() const = 0;
    virtual const CharT* getNodeContent() const = 0;
    // The current element start ended with "/>"; the next step reports its end.
    virtual bool isSelfClosing() const = 0;

    virtual E_XML_TEXT_FORMAT getInputFormat() const = 0;
    virtual E_XML_TEXT_FORMAT getTargetFormat() const = 0;
};

using IXMLReaderChar = IXMLReader<char>;
using IXMLReaderWide = IXMLReader<wchar_t>;

// A reader of 8-bit characters over the whole file, read now; null for a null file.
Ptr<IXMLReaderChar> createCharXMLReader(IReadFile* file);
// A reader of wide characters over the whole file, read now; null for a null file.
Ptr<IXMLReaderWide> createWideXMLReader(IReadFile* file);

} // namespace vantor::io
