/*
 * Fills an attribute collection from the XML nodes of a wide-character reader. The reader is a
 * shared cursor: read advances it node by node, and readElement and readStringWArray take the name
 * and value from the element it currently stands on. The element's own name selects the attribute
 * type, and the collection parses the value text. Group elements open and close groups as their
 * tags pass.
 */
#include "vantor/io/CXMLAttributesReader.h"

#include "vantor/ILogSink.h"
#include "vantor/io/AttributeText.h"
#include "vantor/os/Printer.h"

#include <cwchar>

namespace vantor::io {

namespace {

// More strings than any list of a scene or GUI file holds; a larger count from a file is cut to it.
constexpr int32_t kMaxStringWArrayCount = 65536;

// A null on either side never matches, not even another null, so a node without a name equals
// nothing. The comparison is case-sensitive.
bool equals(const wchar_t* a, const wchar_t* b) {
    return a != nullptr && b != nullptr && std::wcscmp(a, b) == 0;
}

// The index i of an attribute named "value" followed by i in decimal (no sign, no leading zeros),
// or -1 for any other name or an index of count or more.
int32_t valueIndexOf(const wchar_t* attributeName, int32_t count) {
    static constexpr wchar_t kPrefix[] = L"value";
    constexpr std::size_t kPrefixLength = 5;
    if (attributeName == nullptr || std::wcsncmp(attributeName, kPrefix, kPrefixLength) != 0) {
        return -1;
    }
    const wchar_t* digits = attributeName + kPrefixLength;
    // Refusing leading zeros leaves each index a single spelling, so "value1" and "value01" cannot
    // both claim slot 1.
    if (*digits == L'\0' || (digits[0] == L'0' && digits[1] != L'\0')) {
        return -1;
    }
    int64_t index = 0;
    for (const wchar_t* c = digits; *c != L'\0'; ++c) {
        if (*c < L'0' || *c > L'9') {
            return -1;
        }
        index = index * 10 + (*c - L'0');
        // Testing after each digit keeps the index below count before the next multiplication, so
        // even a very long run of digits cannot overflow. A count of 0 refuses every index.
        if (index >= count) {
            return -1;
        }
    }
    return static_cast<int32_t>(index);
}

} // namespace

CXMLAttributesReader::CXMLAttributesReader(IXMLReaderWide* reader, bool checkElementName, const wchar_t* elementName)
    : m_reader(reader), m_checkElementName(checkElementName), m_elementName(elementName) {}

CXMLAttributesReader::~CXMLAttributesReader() = default;

// The collection is emptied first, so its earlier content is lost even when false is returned.
// With the name check on, the reader must already stand on the opening element. The loop then
// consumes nodes up to the end tag of that name, or to the end of the input, which also counts as
// success.
bool CXMLAttributesReader::read(IAttributes* attributes) {
    attributes->clear();
    if (m_reader == nullptr) {
        // Without a reader the result is an empty collection, a failure only if an element name
        // was demanded.
        return !m_checkElementName;
    }
    const wchar_t* elementName = m_elementName != nullptr ? m_elementName : L"attributes";
    if (m_checkElementName && !equals(m_reader->getElementName(), elementName)) {
        return false;
    }
    while (m_reader->readNode()) {
        switch (m_reader->getNodeKind()) {
        case EXNK_ELEMENT:
            readElement(attributes);
            break;
        case EXNK_ELEMENT_END:
            // This test applies even when the opening name was not checked; it leaves the reader
            // on the end tag, so a caller can carry on with what follows.
            if (equals(m_reader->getElementName(), elementName)) {
                return true;
            }
            if (equals(m_reader->getElementName(), L"group")) {
                attributes->closeGroup();
            }
            break;
        default:
            break;
        }
    }
    return true;
}

// Must run while the reader stands on the element, since the name and value are looked up among
// that node's attributes.
void CXMLAttributesReader::readElement(IAttributes* attributes) {
    const wchar_t* element = m_reader->getElementName();
    const core::stringc name = narrowText(m_reader->findAttributeValue(L"name"));
    const wchar_t* foundValue = m_reader->findAttributeValue(L"value");
    // A missing value is handed on as empty text, so the attribute is still added under its name.
    const wchar_t* value = foundValue != nullptr ? foundValue : L"";

    if (equals(element, L"group")) {
        attributes->openGroup(name.c_str());
    } else if (equals(element, L"enum")) {
        // The list of enumeration literals is not in the file, so null is passed and only the
        // chosen literal's text is kept.
        attributes->addEnum(name.c_str(), narrowText(value).c_str(), nullptr, false);
    } else if (equals(element, L"color")) {
        attributes->addColorFromText(name.c_str(), value, false);
    } else if (equals(element, L"colorf")) {
        attributes->addColorfFromText(name.c_str(), value, false);
    } else if (equals(element, L"float")) {
        attributes->addFloatFromText(name.c_str(), value, false);
    } else if (equals(element, L"int")) {
        attributes->addIntFromText(name.c_str(), value, false);
    } else if (equals(element, L"bool")) {
        attributes->addBoolFromText(name.c_str(), value, false);
    } else if (equals(element, L"string")) {
        attributes->addStringW(name.c_str(), value, false);
    } else if (equals(element, L"texture")) {
        attributes->addTextureFromText(name.c_str(), value, false);
    } else if (equals(element, L"vector2d")) {
        attributes->addVector2DFromText(name.c_str(), value, false);
    } else if (equals(element, L"vector3d")) {
        attributes->addVector3DFromText(name.c_str(), value, false);
    } else if (equals(element, L"vector4d")) {
        attributes->addVector4DFromText(name.c_str(), value, false);
    } else if (equals(element, L"rect")) {
        attributes->addRectFromText(name.c_str(), value, false);
    } else if (equals(element, L"matrix")) {
        attributes->addMatrixFromText(name.c_str(), value, false);
    } else if (equals(element, L"quaternion")) {
        attributes->addQuaternionFromText(name.c_str(), value, false);
    } else if (equals(element, L"box3d")) {
        attributes->addBBoxFromText(name.c_str(), value, false);
    } else if (equals(element, L"plane")) {
        attributes->addPlaneFromText(name.c_str(), value, false);
    } else if (equals(element, L"triangle")) {
        attributes->addTriangleFromText(name.c_str(), value, false);
    } else if (equals(element, L"line2d")) {
        attributes->addLine2dFromText(name.c_str(), value, false);
    } else if (equals(element, L"line3d")) {
        attributes->addLine3dFromText(name.c_str(), value, false);
    } else if (equals(element, L"stringwarray")) {
        // The strings sit in numbered attributes of this same element, so the "value" looked up
        // above goes unused.
        readStringWArray(attributes, name.c_str());
    }
    // Every other element ("binary", the integer vectors, lights, user pointers, number lists, which the
    // writer does write) adds nothing: those values do not come back from a file.
}

void CXMLAttributesReader::readStringWArray(IAttributes* attributes, const char* name) {
    // The count comes from the file: any count up to the cap is taken, its absent values empty.
    int32_t count = m_reader->findAttributeInt(L"count");
    // A negative count would turn into a huge size in the casts below.
    if (count < 0) {
        count = 0;
    }
    if (count > kMaxStringWArrayCount) {
        os::Printer::logf(ELL_WARNING, "XML string list %s counts %d strings: only the first %d are read", name, count,
                          kMaxStringWArrayCount);
        count = kMaxStringWArrayCount;
    }
    StringWArray strings(static_cast<std::size_t>(count));
    // Marks the slots already filled; an empty string could not tell, as a value may itself be
    // empty.
    std::vector<bool> found(static_cast<std::size_t>(count), false);
    // One pass over the element's attributes; the first "value<i>" of each index wins.
    const int32_t attributeCount = m_reader->countAttributes();
    // Walking the attributes once keeps the work proportional to their number, however large the
    // count is. A count of 3 with value0="a" and value2="c" gives "a", "", "c".
    for (int32_t i = 0; i < attributeCount; ++i) {
        const int32_t index = valueIndexOf(m_reader->getAttributeNameAt(i), count);
        if (index >= 0 && !found[static_cast<std::size_t>(index)]) {
            found[static_cast<std::size_t>(index)] = true;
            const wchar_t* value = m_reader->getAttributeValueAt(i);
            strings[static_cast<std::size_t>(index)] = value != nullptr ? value : L"";
        }
    }
    // Added even when the list is empty, so the name is still present in the collection.
    attributes->addStringWArray(name, strings, false);
}

} // namespace vantor::io
