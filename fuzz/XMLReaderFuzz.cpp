// The XML reader over arbitrary bytes, in both widths: every node, every attribute by index and by
// name, every number conversion. Then the writer's promise: an element whose name the writer accepts,
// with any attribute value, reads back unchanged through the wide reader.
#include "vantor/core/fast_atof.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/CXMLWriter.h"
#include "vantor/io/IXMLReader.h"

#include "tools/vantor/StringWriteFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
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
    return 0;
}
