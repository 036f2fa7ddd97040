/*
 * Checks the XML writer byte for byte against an in-memory file, then reads its output back
 * through the XML readers. Each character goes out as four little-endian bytes, so the tests write
 * the expected text as a wide literal and convert it with utf32(). The writer carries state from
 * call to call: a start tag that is not empty raises the depth, a closing tag lowers it, and the
 * indentation of tags follows from it, except for a closing tag right after text.
 */
#include "vantor/io/CXMLWriter.h"

#include "vantor/io/CBkfReadFile.h"
#include "vantor/io/CBkfWriteFile.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/IXMLReader.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tools/vantor/StringWriteFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tests::FileStreamTest;
using vantor::Ptr;
using vantor::io::CXMLWriter;
using vantor::io::IXMLWriter;

using tools::StringWriteFile;

// The text as the writer must put it: each character as 4 little-endian bytes.
std::string utf32(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        const auto unit = static_cast<uint32_t>(c);
        for (int i = 0; i < 4; ++i) {
            // Low byte first: the euro sign, U+20AC, becomes AC 20 00 00.
            out += static_cast<char>((unit >> (8 * i)) & 0xFF);
        }
    }
    return out;
}

class CXMLWriterTest : public ::testing::Test {
protected:
    // The file is declared first because the writer's initializer uses it and members are
    // initialized in order of declaration.
    Ptr<StringWriteFile> file{new StringWriteFile};
    Ptr<CXMLWriter> writer{new CXMLWriter(file.get())};
};

TEST_F(CXMLWriterTest, TheHeaderIsTheMarkTheDeclarationAndACarriageReturn) {
    writer->writeHeader();
    const std::string expected = std::string("\xFF\xFE\x00\x00", 4) + utf32(L"<?xml version=\"1.0\"?>") + utf32(L"\r");
    EXPECT_EQ(file->getBytes(), expected);
    // A mark of 4 bytes, 21 characters and one carriage return make 4 + 84 + 4 = 92 bytes.
    EXPECT_EQ(file->getBytes().size(), 4u + 21u * 4u + 4u);
}

TEST_F(CXMLWriterTest, AnEmptyElementEscapesItsValuesAndKeepsTheDepth) {
    writer->writeElement(L"node", true, L"id", L"a<b");
    EXPECT_EQ(file->getBytes(), utf32(L"<node id=\"a&lt;b\" />"));
    EXPECT_EQ(writer->getDepth(), 0);
}

TEST_F(CXMLWriterTest, ElementsIndentByDepthAndClosingTagsAfterTextDoNot) {
    writer->writeElement(L"a");
    writer->writeLineBreak();
    // A pair with a null name or a null value is left out, and the pairs after it are still
    // written, so l follows k.
    writer->writeElement(L"b", false, L"k", L"v", L"skipped", nullptr, nullptr, L"no name", L"l", L"w");
    writer->writeLineBreak();
    writer->writeElement(L"c", true);
    writer->writeLineBreak();
    writer->writeElement(L"d");
    writer->writeText(L"text");
    writer->writeClosingTag(L"d");
    writer->writeLineBreak();
    writer->writeClosingTag(L"b");
    writer->writeLineBreak();
    // The greater-than sign is escaped, or the text would end the comment early. The comment gets
    // no indentation although the depth is 1 here.
    writer->writeComment(L"done -->");
    writer->writeClosingTag(L"a");
    EXPECT_EQ(file->getBytes(), utf32(L"<a>\r"
                                      L"\t<b k=\"v\" l=\"w\">\r"
                                      L"\t\t<c />\r"
                                      L"\t\t<d>text</d>\r"
                                      L"\t</b>\r"
                                      L"<!--done --&gt;--></a>"));
    EXPECT_EQ(writer->getDepth(), 0);
    // Three matches the elements that get a closing tag: d, b and a.
    EXPECT_EQ(file->getFlushCount(), 3);
}

TEST_F(CXMLWriterTest, TextEscapesMarkupCharactersAndLineEnds) {
    // Line ends become character references and so cannot be taken for the writer's own line
    // breaks, which are raw carriage returns. The apostrophe and the tab pass unchanged.
    writer->writeText(L"&<>\"'\n\r\tok");
    EXPECT_EQ(file->getBytes(), utf32(L"&amp;&lt;&gt;&quot;'&#10;&#13;\tok"));
}

TEST_F(CXMLWriterTest, TheListFormPairsNamesAndValuesUpToTheShorterList) {
    IXMLWriter::StringList names{L"name", L"count", L"value0"};
    IXMLWriter::StringList values{L"list", L"2"};
    writer->writeElement(L"stringwarray", true, names, values);
    EXPECT_EQ(file->getBytes(), utf32(L"<stringwarray name=\"list\" count=\"2\" />"));
}

// Names are written as they are, so only names that cannot change the markup are written at all.
TEST_F(CXMLWriterTest, ElementsAndAttributesWithoutAProperNameAreLeftOut) {
    // A bad element name suppresses the start tag and the closing tag; a bad attribute name costs
    // only that attribute, so each of the 13 names leaves one empty element e behind.
    for (const wchar_t* bad : {L"", L"a b", L"a>b", L"a<b", L"a/", L"x=y", L"q\"", L"a'b", L"a&b", L"a\nb", L"!x",
                               L"?x", static_cast<const wchar_t*>(nullptr)}) {
        writer->writeElement(bad, false, L"k", L"v");
        writer->writeClosingTag(bad);
        writer->writeElement(L"e", true, bad, L"v");
    }
    std::wstring expected;
    for (int i = 0; i < 13; ++i) {
        expected += L"<e />";
    }
    EXPECT_EQ(file->getBytes(), utf32(expected));
    // Refused start tags must not raise the depth, or later elements would be indented wrongly.
    EXPECT_EQ(writer->getDepth(), 0);
    EXPECT_TRUE(CXMLWriter::isWritableName(L"vector3d"));
    EXPECT_TRUE(CXMLWriter::isWritableName(L"ns:name-1.x_y"));
}

TEST(CXMLWriter, AWriterWithoutAFileWritesNothing) {
    Ptr<IXMLWriter> writer = vantor::io::createXMLWriter(nullptr);
    ASSERT_NE(writer, nullptr);
    writer->writeHeader();
    writer->writeElement(L"a", false, L"k", L"v");
    writer->writeText(L"t");
    writer->writeComment(L"c");
    writer->writeClosingTag(L"a");
    writer->writeLineBreak();
    EXPECT_EQ(static_cast<CXMLWriter&>(*writer).getDepth(), 0);
}

// What the writer writes, the wide reader reads back unchanged.
TEST_F(CXMLWriterTest, WrittenDocumentsReadBackUnchanged) {
    const std::wstring value = L"a<b>&\"c\"\n'd'\r\x20AC";
    writer->writeHeader();
    writer->writeElement(L"attributes");
    writer->writeLineBreak();
    writer->writeElement(L"string", true, L"name", L"label", L"value", value.c_str());
    writer->writeLineBreak();
    writer->writeElement(L"note");
    writer->writeText(L"x < y & z");
    writer->writeClosingTag(L"note");
    writer->writeClosingTag(L"attributes");

    Ptr<vantor::io::IReadFile> input = vantor::io::createMemoryReadFile(
        file->getBytes().data(), static_cast<int32_t>(file->getBytes().size()), "written.xml", false);
    Ptr<vantor::io::IXMLReaderWide> reader = vantor::io::createWideXMLReader(input.get());
    ASSERT_TRUE(reader->readNode());
    EXPECT_EQ(reader->getNodeKind(), vantor::io::EXNK_UNKNOWN);
    ASSERT_TRUE(reader->skipToElement());
    EXPECT_EQ(std::wstring(reader->getElementName()), L"attributes");
    ASSERT_TRUE(reader->skipToElement());
    EXPECT_EQ(std::wstring(reader->getElementName()), L"string");
    EXPECT_TRUE(reader->isSelfClosing());
    EXPECT_EQ(std::wstring(reader->findAttributeValue(L"name")), L"label");
    EXPECT_EQ(std::wstring(reader->findAttributeValue(L"value")), value);
    // Passes the end node of string and reaches note; the next node is its text.
    ASSERT_TRUE(reader->skipToElement());
    ASSERT_TRUE(reader->readNode());
    EXPECT_EQ(reader->getNodeKind(), vantor::io::EXNK_TEXT);
    EXPECT_EQ(std::wstring(reader->getNodeContent()), L"x < y & z");
}

TEST_F(FileStreamTest, AnXMLFileWrittenThroughTheFrameworkReadsBack) {
    {
        // The inner scope releases the writer and then the file, so writing is finished before the
        // same file is opened for reading.
        Ptr<vantor::io::IWriteFile> output = vantor::io::createWriteFile("scene.xml", false, false);
        ASSERT_NE(output, nullptr);
        Ptr<IXMLWriter> writer = vantor::io::createXMLWriter(output.get());
        writer->writeHeader();
        writer->writeElement(L"float", true, L"name", L"speed", L"value", L"1e+06");
    }
    Ptr<vantor::io::IReadFile> input = vantor::io::createReadFile("scene.xml");
    ASSERT_NE(input, nullptr);
    Ptr<vantor::io::IXMLReaderChar> reader = vantor::io::createCharXMLReader(input.get());
    ASSERT_TRUE(reader->skipToElement());
    EXPECT_EQ(reader->getInputFormat(), vantor::io::EXTF_UTF32_LE);
    EXPECT_STREQ(reader->getElementName(), "float");
    // Index 1 is the attribute value. Its lowercase exponent is understood by the lookup by index,
    // which stops at an uppercase one.
    EXPECT_EQ(reader->getAttributeFloatAt(1), 1.0e6f);
}

} // namespace
