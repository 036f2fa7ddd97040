// The XML reader over arbitrary bytes, in both widths: every node, every attribute by index and by
// name, every number conversion. Then the writer's promise: an element whose name the writer accepts,
// with any attribute value, reads back unchanged through the wide reader. Last the same bytes as an
// attribute container: read, every reading of every attribute, and (for containers of modest depth)
// written and read again, after which writing is stable.
#include "vantor/core/fast_atof.h"
#include "vantor/io/CAttributes.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/CXMLAttributesReader.h"
#include "vantor/io/CXMLAttributesWriter.h"
#include "vantor/io/CXMLWriter.h"
#include "vantor/io/IXMLReader.h"

#include "tools/vantor/StringWriteFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

template <class CharT> void readEverything(vantor::io::IXMLReader<CharT>& reader) {
    while (reader.readNode()) {
        const CharT* content = reader.getNodeContent();
        if (content == nullptr || reader.getElementName() != content) {
            __builtin_trap();
        }
        const int32_t count = reader.countAttributes();
        for (int32_t i = -1; i <= count; ++i) {
            const CharT* name = reader.getAttributeNameAt(i);
            const CharT* value = reader.getAttributeValueAt(i);
            if ((name == nullptr) != (i < 0 || i == count) || (value == nullptr) != (name == nullptr)) {
                __builtin_trap();
            }
            reader.getAttributeIntAt(i);
            reader.getAttributeFloatAt(i);
            if (name != nullptr) {
                if (reader.findAttributeValue(name) == nullptr) {
                    __builtin_trap();
                }
                reader.findAttributeInt(name);
                reader.findAttributeFloat(name);
                reader.findAttributeValueOrEmpty(name);
            }
        }
        reader.isSelfClosing();
    }
}

// The input up to its first "|" is an element name, the rest an attribute value; zero bytes end texts.
void writeAndReadBack(const uint8_t* data, std::size_t size) {
    std::wstring name;
    std::wstring value;
    std::size_t i = 0;
    for (; i < size && data[i] != '|' && data[i] != 0; ++i) {
        name += static_cast<wchar_t>(data[i]);
    }
    for (++i; i < size && data[i] != 0; ++i) {
        value += static_cast<wchar_t>(data[i]);
    }
    if (!vantor::io::CXMLWriter::isWritableName(name.c_str())) {
        return;
    }
    vantor::Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    {
        vantor::Ptr<vantor::io::IXMLWriter> writer = vantor::io::createXMLWriter(file.get());
        writer->writeHeader();
        writer->writeElement(name.c_str(), true, L"v", value.c_str());
    }
    vantor::Ptr<vantor::io::IReadFile> input = vantor::io::createMemoryReadFile(
        file->getBytes().data(), static_cast<int32_t>(file->getBytes().size()), "written.xml", false);
    vantor::Ptr<vantor::io::IXMLReaderWide> reader = vantor::io::createWideXMLReader(input.get());
    if (!reader->skipToElement() || name != reader->getElementName() || !reader->isSelfClosing() ||
        reader->countAttributes() != 1 || value != reader->findAttributeValueOrEmpty(L"v")) {
        __builtin_trap();
    }
}

// Every getter of the attribute at the index, the sized ones with small buffers; answers the number of
// texts its array reading gives.
std::size_t readAttribute(vantor::io::IAttributes& attributes, int32_t index) {
    static const char* const kLiterals[] = {"false", "box", "", nullptr};
    const char* name = attributes.getNameAt(index);
    if (name == nullptr || attributes.getTypeAt(index) == vantor::io::EAVT_UNKNOWN) {
        __builtin_trap();
    }
    attributes.getIntAt(index);
    attributes.getFloatAt(index);
    attributes.getBoolAt(index);
    attributes.getStringAt(index);
    attributes.getStringWAt(index);
    const std::size_t texts = attributes.getStringWArrayAt(index).size();
    attributes.getEnumAt(index);
    attributes.getEnumIndexAt(index, kLiterals);
    vantor::io::StringCArray literals;
    attributes.getEnumLiteralsAt(index, literals);
    attributes.getColorAt(index);
    attributes.getColorfAt(index);
    attributes.getVector2DIAt(index);
    attributes.getVector3DIAt(index);
    attributes.getVector4DIAt(index);
    attributes.getVector2DAt(index);
    attributes.getVector3DAt(index);
    attributes.getVector4DAt(index);
    attributes.getRectAt(index);
    attributes.getMatrixAt(index);
    attributes.getQuaternionAt(index);
    attributes.getBBoxAt(index);
    attributes.getPlaneAt(index);
    attributes.getTriangleAt(index);
    attributes.getLine2dAt(index);
    attributes.getLine3dAt(index);
    attributes.getTextureAt(index);
    attributes.getLightAt(index);
    attributes.getUserPointerAt(index);
    attributes.getTypeNameAt(index);
    uint8_t bytes[3];
    attributes.getBinaryAt(index, bytes, sizeof(bytes));
    char narrow[3];
    attributes.getStringInto(name, narrow, sizeof(narrow));
    wchar_t wide[3];
    attributes.getStringWInto(name, wide, 3);
    if (std::memchr(narrow, '\0', sizeof(narrow)) == nullptr || std::wmemchr(wide, L'\0', 3) == nullptr) {
        __builtin_trap();
    }
    return texts;
}

// How large a container is: its deepest nesting and the texts of all its arrays.
struct SContainerSize {
    std::size_t deepest = 0;
    std::size_t texts = 0;
};

// Every attribute of every group, depth first without recursion; answers the container's size.
SContainerSize readAllAttributes(vantor::io::IAttributes& attributes) {
    const vantor::core::stringc start = attributes.getGroupName();
    std::vector<int32_t> nextChild(1, 0);
    SContainerSize size;
    for (int32_t i = 0; i < attributes.getCount(); ++i) {
        size.texts += readAttribute(attributes, i);
    }
    while (!nextChild.empty()) {
        const int32_t child = nextChild.back();
        if (child < attributes.getGroupCount()) {
            ++nextChild.back();
            attributes.openGroupAt(child);
            for (int32_t i = 0; i < attributes.getCount(); ++i) {
                size.texts += readAttribute(attributes, i);
            }
            nextChild.push_back(0);
            size.deepest = std::max(size.deepest, nextChild.size() - 1);
        } else {
            nextChild.pop_back();
            if (!nextChild.empty()) {
                attributes.closeGroup();
            }
        }
    }
    if (attributes.getGroupName() != start) {
        __builtin_trap();
    }
    return size;
}

std::string writeAttributes(vantor::io::IAttributes& attributes) {
    vantor::Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    vantor::Ptr<vantor::io::IXMLWriter> writer = vantor::io::createXMLWriter(file.get());
    vantor::io::CXMLAttributesWriter(writer.get(), true).write(&attributes);
    return file->getBytes();
}

// A reading stops where the input ends, maybe inside groups; every group takes at least one byte
// of the input, so that many steps out reach the root (closing the root does nothing).
void returnToRoot(vantor::io::IAttributes& attributes, std::size_t inputSize) {
    for (std::size_t i = 0; i < inputSize; ++i) {
        attributes.closeGroup();
    }
}

void readAttributesFrom(const std::string& bytes, vantor::io::IAttributes& attributes) {
    vantor::Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "attributes.xml", false);
    vantor::Ptr<vantor::io::IXMLReaderWide> reader = vantor::io::createWideXMLReader(file.get());
    if (!vantor::io::CXMLAttributesReader(reader.get(), false).read(&attributes)) {
        __builtin_trap();
    }
    returnToRoot(attributes, bytes.size());
}

void readAsAttributes(vantor::io::IReadFile& file) {
    vantor::Ptr<vantor::io::IAttributes> attributes(new vantor::io::CAttributes);
    vantor::Ptr<vantor::io::IXMLReaderWide> reader = vantor::io::createWideXMLReader(&file);
    if (reader->skipToElement()) {
        const std::wstring elementName = reader->getElementName();
        vantor::io::CXMLAttributesReader(reader.get(), true, elementName.c_str()).read(attributes.get());
    }
    readAllAttributes(*attributes);

    file.seek(0);
    reader = vantor::io::createWideXMLReader(&file);
    vantor::io::CXMLAttributesReader(reader.get(), false).read(attributes.get());
    returnToRoot(*attributes, static_cast<std::size_t>(file.getSize()));
    // Writing indents by depth, so very deep containers are only read; so are containers whose arrays hold
    // many texts (a short count attribute makes tens of thousands), which would cost three writings and
    // readings each: the target's own work stays bounded by what it was given.
    constexpr std::size_t kDeepestWritten = 64;
    constexpr std::size_t kMostTextsWritten = 1024;
    const SContainerSize size = readAllAttributes(*attributes);
    if (size.deepest > kDeepestWritten || size.texts > kMostTextsWritten) {
        return;
    }
    // The first writing settles what text cannot hold (empty group names, unreadable numbers);
    // from then on a written container reads back into the same writing.
    const std::string first = writeAttributes(*attributes);
    vantor::Ptr<vantor::io::IAttributes> second(new vantor::io::CAttributes);
    readAttributesFrom(first, *second);
    const std::string secondText = writeAttributes(*second);
    vantor::Ptr<vantor::io::IAttributes> third(new vantor::io::CAttributes);
    readAttributesFrom(secondText, *third);
    if (writeAttributes(*third) != secondText) {
        __builtin_trap();
    }
}

} // namespace

int FuzzXmlReader(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    vantor::Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), "fuzz.xml", false);
    readEverything(*vantor::io::createCharXMLReader(file.get()));
    file->seek(0);
    readEverything(*vantor::io::createWideXMLReader(file.get()));

    const std::string text(reinterpret_cast<const char*>(data), size);
    float value = 0.0f;
    const char* end = vantor::core::fast_atof_move(text.c_str(), value);
    if (end < text.c_str() || end > text.c_str() + std::strlen(text.c_str())) {
        __builtin_trap();
    }

    writeAndReadBack(data, size);

    file->seek(0);
    readAsAttributes(*file);
    return 0;
}
