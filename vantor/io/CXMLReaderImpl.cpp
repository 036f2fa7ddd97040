/*
 * Parses XML text as a forward-only stream of nodes. Creation loads the input through a
 * short-lived callback, converts it to zero-terminated text of the reader's character width and
 * then fills the entity list, without which entities would stay as written. Each readNode then
 * moves m_position past one node and overwrites the shared node state: kind, name or content,
 * self-closing flag and attributes. Strings handed out by the getters are therefore good only
 * until the next node is read. Whether tags nest and match is left to the caller.
 */
#include "vantor/io/CXMLReaderImpl.h"

#include "vantor/core/fast_atof.h"
#include "vantor/core/stringc.h"
#include "vantor/io/AttributeText.h"
#include "vantor/io/CXMLFileReadCallBack.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace vantor::io {

namespace {

// Zero bytes kept after the input, so that a last partial unit and one whole zero unit of any
// width can always be read.
constexpr std::size_t kPadding = 8;

template <class CharT> bool isWhiteSpace(CharT c) {
    return c == CharT('\t') || c == CharT('\n') || c == CharT('\r') || c == CharT(' ');
}

// The byte-order mark decides; the first four bytes are always there (the padding is zero).
E_XML_TEXT_FORMAT detectFormat(const unsigned char* b) {
    // The UTF-32 marks must be tested first: FF FE 00 00 also begins with the UTF-16 mark FF FE.
    if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00) {
        return EXTF_UTF32_LE;
    }
    if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) {
        return EXTF_UTF32_BE;
    }
    if (b[0] == 0xFF && b[1] == 0xFE) {
        return EXTF_UTF16_LE;
    }
    if (b[0] == 0xFE && b[1] == 0xFF) {
        return EXTF_UTF16_BE;
    }
    // Input without one of these marks is taken as 8-bit units.
    return EXTF_ASCII;
}

// Builds the value from its most significant byte down, whatever the byte order and alignment
// rules of the machine. Little-endian 3C 00 takes p[1] first, then p[0], and gives 0x003C.
uint32_t readUnit(const unsigned char* p, int unitSize, bool bigEndian) {
    uint32_t value = 0;
    for (int i = 0; i < unitSize; ++i) {
        const uint32_t byte = p[bigEndian ? i : unitSize - 1 - i];
        value = (value << 8) | byte;
    }
    return value;
}

// One input unit as a character of the reader: the 8-bit reader keeps the low 8 bits; the wide
// reader widens 8-bit input as signed bytes and 16-bit input without sign.
template <class CharT> CharT toCharacter(uint32_t unit, int unitSize) {
    if constexpr (std::is_same_v<CharT, char>) {
        (void)unitSize;
        return static_cast<char>(unit & 0xFF);
    } else {
        if (unitSize == 1) {
            // Sign extension keeps the low 8 bits, so narrow gets the input byte back: 0xE9
            // becomes -23 where wchar_t is signed and narrows to 0xE9 again.
            return static_cast<CharT>(static_cast<signed char>(unit & 0xFF));
        }
        return static_cast<CharT>(unit);
    }
}

// Engine texts narrow by keeping the low 8 bits of each character.
template <class String> core::stringc narrow(const String& text) {
    core::stringc narrowed;
    narrowed.reserve(text.size());
    for (const auto c : text) {
        narrowed += static_cast<char>(c);
    }
    return narrowed;
}

} // namespace

template <class CharT>
CXMLReaderImpl<CharT>::CXMLReaderImpl(E_XML_TEXT_FORMAT targetFormat) : m_targetFormat(targetFormat) {}

template <class CharT> CXMLReaderImpl<CharT>::~CXMLReaderImpl() {
    delete[] m_textData;
}

template <class CharT> bool CXMLReaderImpl<CharT>::readFile(CXMLFileReadCallBack& callback) {
    const int32_t size = callback.getSize();
    if (size < 0) {
        return false;
    }
    // Rounded up to whole characters: 5 bytes for 4-byte characters give (5 + 8 + 3) / 4 = 4
    // characters, 16 bytes, enough for the 13 needed.
    const std::size_t characters = (static_cast<std::size_t>(size) + kPadding + sizeof(CharT) - 1) / sizeof(CharT);
    // The parentheses zero the buffer. Mark detection, a partial last unit and the terminator rely
    // on those zeros, also when the read delivers less than the size.
    CharT* raw = new CharT[characters]();
    const int32_t got = callback.read(raw, size);
    // The members are still unset here, so a reader whose load failed answers false from readNode.
    if (got <= 0) {
        delete[] raw;
        return false;
    }
    // Ownership of the buffer passes to convertText, which keeps it as the text or frees it.
    convertText(raw, got < size ? got : size);
    m_position = m_textBegin;
    return true;
}

template <class CharT> void CXMLReaderImpl<CharT>::convertText(CharT* raw, int32_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw);
    m_sourceFormat = detectFormat(bytes);

    if constexpr (std::is_same_v<CharT, char>) {
        if (m_sourceFormat == EXTF_ASCII) {
            // 8-bit input is the 8-bit reader's own text.
            const void* zero = std::memchr(raw, 0, static_cast<std::size_t>(size));
            m_textData = raw;
            m_textBegin = raw;
            // Without a zero in the input the text ends at its size, where the zero padding serves
            // as the terminator.
            m_textEnd = zero != nullptr ? static_cast<const char*>(zero) : raw + size;
            m_textSize = static_cast<int32_t>(m_textEnd - m_textBegin) + 1;
            return;
        }
    }

    int unitSize = 1;
    int32_t markSize = 0;
    bool bigEndian = false;
    switch (m_sourceFormat) {
    case EXTF_UTF16_BE:
    case EXTF_UTF16_LE:
        unitSize = markSize = 2;
        bigEndian = m_sourceFormat == EXTF_UTF16_BE;
        break;
    case EXTF_UTF32_BE:
    case EXTF_UTF32_LE:
        unitSize = markSize = 4;
        bigEndian = m_sourceFormat == EXTF_UTF32_BE;
        break;
    default:
        break;
    }
    // The mark can be longer than the input: a file of just FF FE, followed by zero padding, is
    // detected as UTF-32 with a mark of 4 bytes. The payload is then 0, not -2.
    const int32_t payload = size > markSize ? size - markSize : 0;
    // Rounds up so that a cut last unit still counts: 5 bytes of UTF-16 make 3 units, the last one
    // completed by a padding zero.
    const std::size_t units = (static_cast<std::size_t>(payload) + static_cast<std::size_t>(unitSize) - 1) /
                              static_cast<std::size_t>(unitSize);

    // Units at least as wide as the reader's characters convert in place: each is read before the
    // character it becomes is written, and characters never overtake units.
    const bool inPlace = sizeof(CharT) <= static_cast<std::size_t>(unitSize);
    // The 8-bit reader converts UTF-16 and UTF-32 in place. With a 4-byte wchar_t the wide reader
    // does so for UTF-32 alone, and other input needs a new buffer with one more character for the
    // terminator.
    CharT* text = inPlace ? raw : new CharT[units + 1];
    std::size_t count = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const uint32_t unit = readUnit(bytes + markSize + i * static_cast<std::size_t>(unitSize), unitSize, bigEndian);
        const CharT c = toCharacter<CharT>(unit, unitSize);
        if (c == CharT(0)) {
            break; // the text ends at its first zero character
        }
        text[count++] = c;
    }
    text[count] = CharT(0);
    // The raw buffer may go only now, since the loop read its units from it.
    if (!inPlace) {
        delete[] raw;
    }
    m_textData = text;
    m_textBegin = text;
    m_textEnd = text + count;
    m_textSize = static_cast<int32_t>(count) + 1;
}

// The first character of an entry is the replacement and the rest is what must follow the "&", so
// "<lt;" turns "&lt;" into "<". Other references, such as "&#65;", stay as written. Clearing first
// keeps a repeated call from doubling the entries.
template <class CharT> void CXMLReaderImpl<CharT>::createSpecialCharacterList() {
    static constexpr const char* kEntries[] = {"&amp;", "<lt;", ">gt;", "\"quot;", "'apos;", "\n#10;", "\r#13;"};
    m_specialCharacters.clear();
    for (const char* entry : kEntries) {
        string_type special;
        for (const char* c = entry; *c != '\0'; ++c) {
            special += static_cast<CharT>(*c);
        }
        m_specialCharacters.push_back(std::move(special));
    }
}

template <class CharT> bool CXMLReaderImpl<CharT>::readNode() {
    // Tested before the end of the text, so that an "<a/>" closing the input still gets its end
    // node.
    if (m_isSelfClosing) {
        // A self-closing element reports its end as the next node, under the same name.
        m_nodeKind = EXNK_ELEMENT_END;
        m_isSelfClosing = false;
        m_attributeCount = 0;
        return true;
    }
    // A null text means nothing was loaded. On false the state of the last node stays as it was.
    if (m_textBegin == nullptr || m_position >= m_textEnd) {
        return false;
    }
    return parseCurrentNode();
}

// Passes over end tags as well as text and comments, so the element found may lie outside the one
// the reader stood in.
template <class CharT> bool CXMLReaderImpl<CharT>::skipToElement() {
    while (readNode()) {
        if (m_nodeKind == EXNK_ELEMENT) {
            return true;
        }
    }
    return false;
}

// Answers m_textEnd rather than null, so callers can use the result as the end of a range. The
// start must not lie beyond m_textEnd, or the unsigned length would wrap.
template <class CharT> const CharT* CXMLReaderImpl<CharT>::find(const CharT* from, CharT c) const {
    const CharT* found = std::char_traits<CharT>::find(from, static_cast<std::size_t>(m_textEnd - from), c);
    return found != nullptr ? found : m_textEnd;
}

template <class CharT> bool CXMLReaderImpl<CharT>::parseCurrentNode() {
    const CharT* open = find(m_position, CharT('<'));
    if (open == m_textEnd) {
        // Trailing text without a following "<" is no node.
        m_position = m_textEnd;
        return false;
    }
    // When the text becomes a node, the position stays on the "<" and the next call parses the
    // tag. Dropped white space falls through to the tag at once.
    if (open != m_position && setText(m_position, open)) {
        m_position = open;
        return true;
    }
    m_position = open + 1;
    // If the "<" was the last character, this reads the terminating zero and takes the default
    // branch.
    switch (*m_position) {
    case CharT('?'):
        skipProcessingInstruction();
        break;
    case CharT('/'):
        parseClosingXMLElement();
        break;
    case CharT('!'):
        // Reading one further stays within the text, because the "!" is followed at worst by the
        // terminator. Every other "<!" form, a document-type declaration included, goes to
        // parseComment.
        if (m_position[1] == CharT('[')) {
            parseCDATA();
        } else {
            parseComment();
        }
        break;
    default:
        parseOpeningXMLElement();
        break;
    }
    return true;
}

template <class CharT> bool CXMLReaderImpl<CharT>::setText(const CharT* begin, const CharT* end) {
    // Only runs of one or two white-space characters are dropped. A line break with two tabs is
    // three characters and reaches the caller as a text node.
    if (end - begin < 3) {
        bool onlyWhiteSpace = true;
        for (const CharT* p = begin; p < end; ++p) {
            onlyWhiteSpace = onlyWhiteSpace && isWhiteSpace(*p);
        }
        if (onlyWhiteSpace) {
            return false;
        }
    }
    replaceSpecialCharacters(begin, end, m_nodeName);
    m_nodeKind = EXNK_TEXT;
    return true;
}

// Takes the name, then one attribute after another until a "/" or ">" stands where an attribute
// name could begin. For <a b="1"/> the name is "a", the loop adds b with the value 1, and the
// slash sets the self-closing flag. The kind is set first, so an abandoned element is still
// reported as an element, with the attributes gathered so far.
template <class CharT> void CXMLReaderImpl<CharT>::parseOpeningXMLElement() {
    m_nodeKind = EXNK_ELEMENT;
    m_isSelfClosing = false;
    // The count is reset at element starts and ends only; text, comment and CDATA nodes leave the
    // last element's attributes in place.
    m_attributeCount = 0;

    const CharT* p = m_position;
    const CharT* const nameBegin = p;
    // The name does not stop at a slash, so "<a/>" first yields "a/" and the slash is taken off
    // after the loop.
    while (p < m_textEnd && !isWhiteSpace(*p) && *p != CharT('>')) {
        ++p;
    }
    const CharT* nameEnd = p;

    for (;;) {
        while (p < m_textEnd && isWhiteSpace(*p)) {
            ++p;
        }
        if (*p == CharT('/')) {
            m_isSelfClosing = true;
            ++p;
            break;
        }
        if (*p == CharT('>')) {
            break;
        }
        const CharT* const attributeNameBegin = p;
        // The name ends at "=" or white space, so b = "1" with spaces around the sign still gives
        // "b"; what lies before the quote is skipped.
        while (p < m_textEnd && *p != CharT('=') && !isWhiteSpace(*p)) {
            ++p;
        }
        const CharT* const attributeNameEnd = p;
        while (p < m_textEnd && *p != CharT('"') && *p != CharT('\'')) {
            ++p;
        }
        if (p == m_textEnd) {
            // No quoted value before the end: the element is abandoned, its name not taken.
            m_position = m_textEnd;
            return;
        }
        // Only the same quote ends the value, so the other kind of quote, a slash or a ">" may
        // stand inside it.
        const CharT quote = *p++;
        const CharT* const valueEnd = find(p, quote);
        if (valueEnd == m_textEnd) {
            m_position = m_textEnd;
            return;
        }
        appendAttribute(attributeNameBegin, attributeNameEnd, p, valueEnd);
        p = valueEnd + 1;
    }

    // A slash glued to the name ("<a/>") closes the element too.
    if (nameEnd > nameBegin && nameEnd[-1] == CharT('/')) {
        m_isSelfClosing = true;
        --nameEnd;
    }
    m_nodeName.assign(nameBegin, nameEnd);
    // In a tag ending with ">" or "/>", p stands on the ">" here. At the end of the text the
    // position must not move past the terminator.
    m_position = p < m_textEnd ? p + 1 : m_textEnd;
}

// The name is everything between "</" and ">", white space included. It is not compared with the
// element that was opened.
template <class CharT> void CXMLReaderImpl<CharT>::parseClosingXMLElement() {
    m_nodeKind = EXNK_ELEMENT_END;
    m_isSelfClosing = false;
    m_attributeCount = 0;
    const CharT* const nameBegin = m_position + 1;
    const CharT* const close = find(nameBegin, CharT('>'));
    m_nodeName.assign(nameBegin, close);
    m_position = close < m_textEnd ? close + 1 : m_textEnd;
}

// Finds the matching ">" by counting brackets, then cuts the content out by fixed offsets. In
// "<!--ab-->" the "<" is at 0 and the ">" at 8, so the content runs from 4 up to 8 - 2 = 6 and is
// "ab".
template <class CharT> void CXMLReaderImpl<CharT>::parseComment() {
    m_nodeKind = EXNK_COMMENT;
    const CharT* const open = m_position - 1; // the "<"
    // Nested angle brackets (a document-type declaration's) belong to the comment.
    int depth = 1;
    const CharT* p = m_position + 1;
    for (; p < m_textEnd; ++p) {
        if (*p == CharT('<')) {
            ++depth;
        } else if (*p == CharT('>') && --depth == 0) {
            break;
        }
    }
    // The content lies between "<!--" and "-->"; a comment cut short runs to the end of the text.
    const CharT* const contentBegin = m_textEnd - open > 4 ? open + 4 : m_textEnd;
    const CharT* const contentEnd = p < m_textEnd ? p - 2 : m_textEnd;
    // In "<!-->" the content would begin at 4 and end at 2, so it is empty.
    if (contentEnd > contentBegin) {
        m_nodeName.assign(contentBegin, contentEnd);
    } else {
        m_nodeName.clear();
    }
    m_position = p < m_textEnd ? p + 1 : m_textEnd;
}

// Takes the content as it stands, without replacing entities. The first "]]>" ends it: "x]]]>"
// fails at the first bracket, matches at the second and gives "x]".
template <class CharT> void CXMLReaderImpl<CharT>::parseCDATA() {
    m_nodeKind = EXNK_CDATA;
    // "![CDATA[" is skipped whatever it holds.
    const CharT* const contentBegin = m_textEnd - m_position > 8 ? m_position + 8 : m_textEnd;
    // Set before the search: when no "]]>" follows, the content is reported empty and the next
    // node is parsed from here.
    m_position = contentBegin;
    for (const CharT* p = find(contentBegin, CharT(']')); p < m_textEnd; p = find(p + 1, CharT(']'))) {
        // p[2] is read only after p[1] proved to be a bracket, so the test cannot pass the
        // terminator.
        if (p[1] == CharT(']') && p[2] == CharT('>')) {
            m_nodeName.assign(contentBegin, p);
            m_position = p + 3;
            return;
        }
    }
    m_nodeName.clear();
}

// Everything up to the first ">" becomes one node of unknown kind. m_nodeName is not touched and
// still holds the previous node's text.
template <class CharT> void CXMLReaderImpl<CharT>::skipProcessingInstruction() {
    m_nodeKind = EXNK_UNKNOWN;
    const CharT* const close = find(m_position, CharT('>'));
    m_position = close < m_textEnd ? close + 1 : m_textEnd;
}

template <class CharT>
void CXMLReaderImpl<CharT>::appendAttribute(const CharT* nameBegin, const CharT* nameEnd, const CharT* valueBegin,
                                            const CharT* valueEnd) {
    // The vector grows only when all its entries are in use, so its size can exceed the current
    // element's count. Code that reads attributes must stop at m_attributeCount.
    if (static_cast<std::size_t>(m_attributeCount) == m_attributes.size()) {
        m_attributes.emplace_back();
    }
    SAttribute& attribute = m_attributes[static_cast<std::size_t>(m_attributeCount++)];
    attribute.name.assign(nameBegin, nameEnd);
    replaceSpecialCharacters(valueBegin, valueEnd, attribute.value);
}

// Copies the stretches between entities and puts one character in place of each known entity. For
// "a&lt;b" it appends "a", then "<", and the final append adds "b". The search goes on after a
// replaced entity, so "&amp;lt;" gives "&lt;" and is not replaced twice.
template <class CharT>
void CXMLReaderImpl<CharT>::replaceSpecialCharacters(const CharT* begin, const CharT* end, string_type& out) const {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    const CharT* amp = std::char_traits<CharT>::find(begin, length, CharT('&'));
    if (amp == nullptr) {
        out.assign(begin, end);
        return;
    }
    out.clear();
    const CharT* copied = begin;
    // Only an "&" before the last two characters can start an entity.
    const CharT* const lastStart = length > 2 ? end - 2 : begin;
    // With two characters or fewer lastStart equals begin, so the loop never runs and the text is
    // copied whole.
    while (amp != nullptr && amp < lastStart) {
        const CharT* next = amp + 1;
        for (const string_type& special : m_specialCharacters) {
            const std::size_t nameLength = special.size() - 1;
            // The length is checked first because end is not the terminator: without it the
            // comparison could match characters beyond the value.
            if (static_cast<std::size_t>(end - next) >= nameLength &&
                std::char_traits<CharT>::compare(next, special.data() + 1, nameLength) == 0) {
                out.append(copied, amp);
                out += special[0];
                next += nameLength;
                copied = next;
                break;
            }
        }
        // After an unknown entity next is just behind the "&" and copied has not moved, so the "&"
        // goes out unchanged with the following stretch.
        amp = std::char_traits<CharT>::find(next, static_cast<std::size_t>(end - next), CharT('&'));
    }
    out.append(copied, end);
}

// Compares exactly, case included, and answers the first match when a name occurs twice. The
// pointer refers into the reused entries, so it must not be kept across readNode.
template <class CharT>
const typename CXMLReaderImpl<CharT>::SAttribute* CXMLReaderImpl<CharT>::findAttribute(const CharT* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    const std::size_t length = std::char_traits<CharT>::length(name);
    for (int32_t i = 0; i < m_attributeCount; ++i) {
        const SAttribute& attribute = m_attributes[static_cast<std::size_t>(i)];
        if (attribute.name.size() == length &&
            std::char_traits<CharT>::compare(attribute.name.data(), name, length) == 0) {
            return &attribute;
        }
    }
    return nullptr;
}

template <class CharT> const CharT* CXMLReaderImpl<CharT>::getAttributeNameAt(int32_t index) const {
    return index >= 0 && index < m_attributeCount ? m_attributes[static_cast<std::size_t>(index)].name.c_str()
                                                  : nullptr;
}

template <class CharT> const CharT* CXMLReaderImpl<CharT>::getAttributeValueAt(int32_t index) const {
    return index >= 0 && index < m_attributeCount ? m_attributes[static_cast<std::size_t>(index)].value.c_str()
                                                  : nullptr;
}

template <class CharT> const CharT* CXMLReaderImpl<CharT>::findAttributeValue(const CharT* name) const {
    const SAttribute* attribute = findAttribute(name);
    return attribute != nullptr ? attribute->value.c_str() : nullptr;
}

template <class CharT> const CharT* CXMLReaderImpl<CharT>::findAttributeValueOrEmpty(const CharT* name) const {
    const SAttribute* attribute = findAttribute(name);
    return attribute != nullptr ? attribute->value.c_str() : m_emptyString.c_str();
}

// The text is parsed as a float first, so whole numbers are exact only up to 16777216 in
// magnitude.
template <class CharT> int32_t CXMLReaderImpl<CharT>::findAttributeInt(const CharT* name) const {
    return truncateToInt(findAttributeFloat(name));
}

template <class CharT> int32_t CXMLReaderImpl<CharT>::getAttributeIntAt(int32_t index) const {
    return truncateToInt(getAttributeFloatAt(index));
}

template <class CharT> float CXMLReaderImpl<CharT>::findAttributeFloat(const CharT* name) const {
    const SAttribute* attribute = findAttribute(name);
    // An absent attribute gives the same 0 as the value "0"; findAttributeValue tells them apart
    // by its null.
    if (attribute == nullptr) {
        return 0.0f;
    }
    if constexpr (std::is_same_v<CharT, char>) {
        // std::atof follows the C locale's decimal point. The getter by index parses with
        // fast_atof_move instead, so the two need not agree to the last bit.
        return static_cast<float>(std::atof(attribute->value.c_str()));
    } else {
        return static_cast<float>(std::atof(narrow(attribute->value).c_str()));
    }
}

template <class CharT> float CXMLReaderImpl<CharT>::getAttributeFloatAt(int32_t index) const {
    if (index < 0 || index >= m_attributeCount) {
        return 0.0f;
    }
    float value = 0.0f;
    const string_type& text = m_attributes[static_cast<std::size_t>(index)].value;
    if constexpr (std::is_same_v<CharT, char>) {
        core::fast_atof_move(text.c_str(), value);
    } else {
        core::fast_atof_move(narrow(text).c_str(), value);
    }
    return value;
}

// The member definitions are in this source file, so a further character type needs its own
// instantiation here to link.
template class CXMLReaderImpl<char>;
template class CXMLReaderImpl<wchar_t>;

namespace {

// A null file gives a null reader. The result of readFile is not passed on: a file that cannot be
// read gives a reader without nodes.
template <class CharT> Ptr<IXMLReader<CharT>> createReader(IReadFile* file, E_XML_TEXT_FORMAT targetFormat) {
    if (file == nullptr) {
        return nullptr;
    }
    Ptr<CXMLReaderImpl<CharT>> reader(new CXMLReaderImpl<CharT>(targetFormat));
    {
        // The callback's reference on the file ends with this block; the reader keeps the text and
        // no link to the file.
        CXMLFileReadCallBack callback(file);
        reader->readFile(callback);
    }
    reader->createSpecialCharacterList();
    return reader;
}

} // namespace

Ptr<IXMLReaderChar> createCharXMLReader(IReadFile* file) {
    return createReader<char>(file, EXTF_8BIT);
}

// The target format is only what getTargetFormat reports; the conversion itself goes by the
// character type.
Ptr<IXMLReaderWide> createWideXMLReader(IReadFile* file) {
    return createReader<wchar_t>(file, EXTF_UTF32_LE);
}

} // namespace vantor::io
