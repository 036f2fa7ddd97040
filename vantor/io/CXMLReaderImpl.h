#pragma once

#include "vantor/core/SAllocator.h"
#include "vantor/io/IXMLReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::io {

class CXMLFileReadCallBack;

// The pull reader of IXMLReader for 8-bit (char) and wide (wchar_t) characters. The whole input is
// read once, converted to the reader's width and parsed in place. The text ends at its first zero
// character, and every scan stops there: input cut short anywhere gives a last node, never a read
// past the text.
template <class CharT> class CXMLReaderImpl : public IXMLReader<CharT> {
public:
    using string_type = std::basic_string<CharT, std::char_traits<CharT>, core::SAllocator<CharT>>;

    // A reader without text, whose own format is targetFormat (8-bit or UTF-32 little-endian).
    explicit CXMLReaderImpl(E_XML_TEXT_FORMAT targetFormat);
    ~CXMLReaderImpl() override;

    // Reads the whole input through the callback, recognises its byte-order mark and converts it
    // to this reader's width; false, leaving no text, for a negative size or a read of no bytes.
    bool readFile(CXMLFileReadCallBack& callback);
    // The entities the reader replaces: each entry is the replacement character followed by the
    // entity's name without "&".
    void createSpecialCharacterList();

    bool readNode() override;
    bool skipToElement() override;
    E_XML_NODE_KIND getNodeKind() const override { return m_nodeKind; }

    int32_t countAttributes() const override { return m_attributeCount; }
    const CharT* getAttributeNameAt(int32_t index) const override;
    const CharT* getAttributeValueAt(int32_t index) const override;
    const CharT* findAttributeValue(const CharT* name) const override;
    const CharT* findAttributeValueOrEmpty(const CharT* name) const override;
    int32_t findAttributeInt(const CharT* name) const override;
    int32_t getAttributeIntAt(int32_t index) const override;
    float findAttributeFloat(const CharT* name) const override;
    float getAttributeFloatAt(int32_t index) const override;

    const CharT* getElementName() const override { return m_nodeName.c_str(); }
    const CharT* getNodeContent() const override { return m_nodeName.c_str(); }
    bool isSelfClosing() const override { return m_isSelfClosing; }

    E_XML_TEXT_FORMAT getInputFormat() const override { return m_sourceFormat; }
    E_XML_TEXT_FORMAT getTargetFormat() const override { return m_targetFormat; }

private:
    struct SAttribute {
        string_type name;
        string_type value;
    };

    // Converts the raw input (size bytes, followed by at least 8 zero bytes) to this reader's
    // characters, skipping the byte-order mark, up to the first zero unit.
    void convertText(CharT* raw, int32_t size);

    bool parseCurrentNode();
    void parseOpeningXMLElement();
    void parseClosingXMLElement();
    void parseComment();
    void parseCDATA();
    void skipProcessingInstruction();
    // A text node from the characters before "<", unless they are a short run of white space.
    bool setText(const CharT* begin, const CharT* end);
    void appendAttribute(const CharT* nameBegin, const CharT* nameEnd, const CharT* valueBegin, const CharT* valueEnd);
    // The characters with the known entities replaced.
    void replaceSpecialCharacters(const CharT* begin, const CharT* end, string_type& out) const;
    const SAttribute* findAttribute(const CharT* name) const;

    // The first c in [from, m_textEnd), or m_textEnd.
    const CharT* find(const CharT* from, CharT c) const;

    CharT* m_textData = nullptr; // owned, from operator new[]
    const CharT* m_position = nullptr;
    const CharT* m_textBegin = nullptr;
    const CharT* m_textEnd = nullptr; // the terminating zero
    int32_t m_textSize = 0;           // characters, the terminating zero included
    E_XML_NODE_KIND m_nodeKind = EXNK_NONE;
    E_XML_TEXT_FORMAT m_sourceFormat = EXTF_ASCII;
    E_XML_TEXT_FORMAT m_targetFormat;
    string_type m_nodeName;
    string_type m_emptyString;
    bool m_isSelfClosing = false;
    std::vector<string_type, core::SAllocator<string_type>> m_specialCharacters;
    // The current element's attributes are the first m_attributeCount entries; later entries are
    // kept from earlier elements so that their storage is reused.
    std::vector<SAttribute, core::SAllocator<SAttribute>> m_attributes;
    int32_t m_attributeCount = 0;
};

extern template class CXMLReaderImpl<char>;
extern template class CXMLReaderImpl<wchar_t>;

} // namespace vantor::io
