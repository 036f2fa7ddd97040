// Writes the seeds of the XML reader's fuzz target into the folder given: a document with every kind of
// node in each encoding, a document from the engine's XML writer, the same document cut short at many
// places, and texts that end inside each construct.
#include "tools/vantor/StringWriteFile.h"
#include "tools/vantor/XMLEncodingWriter.h"
#include "vantor/io/CXMLWriter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char kDocument[] = "<?xml version=\"1.0\"?>\r\n"
                         "<!DOCTYPE scene [<!ENTITY x \"y\">]>\n"
                         "<scene name='demo' version=\"3\">\n"
                         "  <!-- a comment with <b>markup</b> -->\n"
                         "  <node id=\"1\" pos=\"1.5, -2e+06, 3.25e-05\" label=\"a &amp; b &lt;c&gt; &quot;d&quot; "
                         "&apos;e&apos; &#10;&#13; &unknown;\"/>\n"
                         "  <node id = '2' empty=\"\" flag/>\n"
                         "  <text>caf\xE9 &lt; cr\xE8me &amp</text>\n"
                         "  <![CDATA[<raw> ]] ]]>\n"
                         "  <nested><a><b><c/></b></a></nested >\n"
                         "</scene>\n"
                         "trailing text";

const char* const kCutShort[] = {
    "<a></a",
    "<a></",
    "<a><!-- never closed",
    "<a><!-",
    "<a><!>",
    "<a><?pi",
    "<a><![CDATA[abc",
    "<a><![CD",
    "<a><![CDATA[x]]",
    "<r><a x=\"1\" y=\"2",
    "<r><a x",
    "<r><a",
    "<",
    "&amp",
    "<a>x&lt",
    "<a v='&#1",
    "<a v=\"1e+06\" w=\"-0.5e-3\" x=\"123456789012345678901234.5\" y=\"0.12345678901234567890\" z=\"1e99999\"/>"};

std::string writtenDocument() {
    vantor::Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    vantor::Ptr<vantor::io::IXMLWriter> writer = vantor::io::createXMLWriter(file.get());
    writer->writeHeader();
    writer->writeElement(L"attributes");
    writer->writeLineBreak();
    writer->writeElement(L"group", false, L"name", L"physics");
    writer->writeLineBreak();
    writer->writeElement(L"float", true, L"name", L"Mass", L"value", L"1.5e+06");
    writer->writeLineBreak();
    writer->writeElement(L"string", true, L"name", L"Label", L"value", L"a<b>&\"c\"\n\r\x20AC");
    writer->writeLineBreak();
    writer->writeComment(L"end of group");
    writer->writeClosingTag(L"group");
    writer->writeLineBreak();
    writer->writeElement(L"text");
    writer->writeText(L"x < y");
    writer->writeClosingTag(L"text");
    writer->writeClosingTag(L"attributes");
    writer->writeLineBreak();
    return file->getBytes();
}

bool writeSeed(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string document = kDocument;
    bool ok = writeSeed(folder, "document.xml", document);
    ok = ok && writeSeed(folder, "document-utf16le.xml", tools::EncodeWithByteOrderMark(document, 2, false));
    ok = ok && writeSeed(folder, "document-utf16be.xml", tools::EncodeWithByteOrderMark(document, 2, true));
    ok = ok && writeSeed(folder, "document-utf32le.xml", tools::EncodeWithByteOrderMark(document, 4, false));
    ok = ok && writeSeed(folder, "document-utf32be.xml", tools::EncodeWithByteOrderMark(document, 4, true));
    ok = ok && writeSeed(folder, "written.xml", writtenDocument());
    ok = ok && writeSeed(folder, "writer-roundtrip.txt", "element|value with <markup> & \"quotes\"\n\r");
    for (std::size_t cut = 7; cut < document.size(); cut += 23) {
        ok = ok && writeSeed(folder, "document-cut-" + std::to_string(cut) + ".xml", document.substr(0, cut));
    }
    int index = 0;
    for (const char* text : kCutShort) {
        ok = ok && writeSeed(folder, "short-" + std::to_string(index++) + ".xml", text);
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
