/*
 * Runs the 8-bit and wide XML readers over small documents held in memory and checks the nodes,
 * attributes and encodings they report. The tables of documents go through transcript(), which
 * pulls nodes with readNode() until it returns false and flattens them into one string, so a whole
 * parse compares with one literal. The helpers drop the input file as soon as a reader exists, so
 * a reader has to take in its text while it is created. Tests of single accessors move to a node
 * first, because names and attributes belong to the node read last.
 */
#include "vantor/io/CXMLReaderImpl.h"

#include "vantor/io/CMemoryReadFile.h"

#include "tools/vantor/XMLEncodingWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::io::createCharXMLReader;
using vantor::io::createMemoryReadFile;
using vantor::io::createWideXMLReader;
using vantor::io::IReadFile;
using vantor::io::IXMLReader;
using vantor::io::IXMLReaderChar;
using vantor::io::IXMLReaderWide;

// Keeps the low 8 bits of each character, so one literal serves both character types; U+20AC would
// come out as the byte AC. Tests of wider characters therefore compare std::wstring instead. A
// null pointer gives an empty string.
template <class CharT> std::string narrow(const CharT* text) {
    std::string out;
    for (; text != nullptr && *text != CharT(0); ++text) {
        out += static_cast<char>(*text);
    }
    return out;
}

// One line per node: "<name a=1 b=2>" ("/>" when self-closing), "</name>", "T{text}", "C{comment}",
// "D{cdata}", "?" for a processing instruction.
template <class CharT> std::string transcript(IXMLReader<CharT>& reader) {
    std::string out;
    // The cap of 1000 nodes turns a reader that never reports the end into a failed comparison
    // instead of a hang.
    for (int guard = 0; guard < 1000 && reader.readNode(); ++guard) {
        if (!out.empty()) {
            out += " | ";
        }
        const std::string name = narrow(reader.getNodeContent());
        switch (reader.getNodeKind()) {
        case vantor::io::EXNK_ELEMENT:
            out += "<" + name;
            for (int32_t i = 0; i < reader.countAttributes(); ++i) {
                out += " " + narrow(reader.getAttributeNameAt(i)) + "=" + narrow(reader.getAttributeValueAt(i));
            }
            // A self-closing element still gets a separate end node from the next readNode(), so
            // one such tag yields two entries in the transcript.
            out += reader.isSelfClosing() ? "/>" : ">";
            break;
        case vantor::io::EXNK_ELEMENT_END:
            out += "</" + name + ">";
            break;
        case vantor::io::EXNK_TEXT:
            out += "T{" + name + "}";
            break;
        case vantor::io::EXNK_COMMENT:
            out += "C{" + name + "}";
            break;
        case vantor::io::EXNK_CDATA:
            out += "D{" + name + "}";
            break;
        default:
            out += "?";
            break;
        }
    }
    return out;
}

Ptr<IReadFile> memoryFile(const std::string& bytes) {
    return createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "test.xml", false);
}

// The file and, for a literal argument, the string are temporaries that are gone once the caller's
// statement ends, so the reader works from text of its own.
Ptr<IXMLReaderChar> charReader(const std::string& bytes) {
    return createCharXMLReader(memoryFile(bytes).get());
}

Ptr<IXMLReaderWide> wideReader(const std::string& bytes) {
    return createWideXMLReader(memoryFile(bytes).get());
}

// The document is a C string, so input with zero bytes inside needs a test of its own.
struct Case {
    const char* xml;
    const char* nodes;
};

class CXMLReaderNodes : public ::testing::TestWithParam<Case> {};

TEST_P(CXMLReaderNodes, ReadsTheNodesInOrder) {
    const Case& c = GetParam();
    const std::string xml = c.xml;
    Ptr<IXMLReaderChar> reader = charReader(xml);
    EXPECT_EQ(transcript(*reader), c.nodes);
    // The end is lasting: another call after the last node must return false again rather than
    // repeat a node or start over.
    EXPECT_FALSE(reader->readNode());
    Ptr<IXMLReaderWide> wide = wideReader(xml);
    EXPECT_EQ(transcript(*wide), c.nodes);
}

// Entities are decoded in one pass, so a doubly escaped ampersand comes out still escaped once,
// and unknown or unterminated entities stay as written. A declaration is read like a comment: four
// characters go at its start and three at its end, which turns DOCTYPE x into CTYPE x and ends the
// content after the quoted z, while the nested declaration does not end it early.
INSTANTIATE_TEST_SUITE_P(
    Documents, CXMLReaderNodes,
    ::testing::Values(Case{"<a x='1' y=\"2\"/>", "<a x=1 y=2/> | </a>"}, Case{"<a/>", "<a/> | </a>"},
                      Case{"<a />", "<a/> | </a>"}, Case{"<a x=\"1\"/><b>", "<a x=1/> | </a> | <b>"},
                      Case{"<?xml version=\"1.0\"?>\n<root><leaf k=\"v\"></leaf></root>",
                           "? | <root> | <leaf k=v> | </leaf> | </root>"},
                      // Short runs of white space between nodes are dropped; three characters make a text node.
                      Case{"<a>\n<b/></a>", "<a> | <b/> | </b> | </a>"},
                      Case{"<a>\r\n\t<b/></a>", "<a> | T{\r\n\t} | <b/> | </b> | </a>"},
                      Case{"<a>   <b/></a>", "<a> | T{   } | <b/> | </b> | </a>"},
                      Case{"<a>x</a>", "<a> | T{x} | </a>"},
                      // Entities.
                      Case{"<a>a&lt;b&gt;c</a>", "<a> | T{a<b>c} | </a>"}, Case{"<a>x&lt;y</a>", "<a> | T{x<y} | </a>"},
                      Case{"<a>&foo; &amp and &</a>", "<a> | T{&foo; &amp and &} | </a>"},
                      Case{"<a>&lt;</a>", "<a> | T{<} | </a>"}, Case{"<a>x&lt</a>", "<a> | T{x&lt} | </a>"},
                      Case{"<a v=\"&amp;&lt;&gt;&quot;&apos;&#10;&#13;\"/>", "<a v=&<>\"'\n\r/> | </a>"},
                      Case{"<a v='&amp;amp;'/>", "<a v=&amp;/> | </a>"},
                      // CDATA, comments and declarations.
                      Case{"<a><![CDATA[a<b]]></a>", "<a> | D{a<b} | </a>"},
                      Case{"<a><![CDATA[]]></a>", "<a> | D{} | </a>"}, Case{"<a><!-- x --></a>", "<a> | C{ x } | </a>"},
                      Case{"<a><!----></a>", "<a> | C{} | </a>"},
                      Case{"<!DOCTYPE x [<!ENTITY y \"z\">]><a/>", "C{CTYPE x [<!ENTITY y \"z\"} | <a/> | </a>"},
                      // Attributes: the name runs to "=" or white space, the value is the next quoted run.
                      Case{"<a b c=\"1\"/>", "<a b=1/> | </a>"}, Case{"<a\tb = 'x y'\n/>", "<a b=x y/> | </a>"},
                      Case{"<a b=\"it's\" c='say \"hi\"'/>", "<a b=it's c=say \"hi\"/> | </a>"},
                      Case{"<a b=\"1\"></a >", "<a b=1> | </a >"},
                      // Text after the last element is never a node; an empty text has no node at all.
                      Case{"<a/>tail", "<a/> | </a>"}, Case{"", ""}, Case{"no markup at all", ""}));

// Input cut short anywhere ends the reading with a last node and never reads past the text.
INSTANTIATE_TEST_SUITE_P(CutShort, CXMLReaderNodes,
                         ::testing::Values(Case{"<a></a", "<a> | </a>"}, Case{"<a></", "<a> | </>"},
                                           Case{"<a><!-- never closed", "<a> | C{ never closed}"},
                                           Case{"<a><!-", "<a> | C{}"}, Case{"<a><!>", "<a> | C{}"},
                                           Case{"<a><!>text<b/>", "<a> | C{} | T{text} | <b/> | </b>"},
                                           Case{"<a><?pi", "<a> | ?"}, Case{"<a><![CDATA[abc", "<a> | D{}"},
                                           Case{"<a><![CD", "<a> | D{}"}, Case{"<a><![CDATA[x]]", "<a> | D{}"},
                                           // An unclosed attribute abandons the element: it keeps the previous name.
                                           Case{"<r><a x=\"1\" y=\"2", "<r> | <r x=1>"}, Case{"<r><a x", "<r> | <r>"},
                                           Case{"<r><a", "<r> | <r>"}, Case{"<r><", "<r> | <r>"}, Case{"<", "<>"}));

// The name must match in full length and in case: ID and the prefix i both miss. Of the two id
// attributes the lookup returns the first, 7, while index 3 still reaches the second.
TEST(CXMLReaderImpl, AttributesAreFoundByExactName) {
    Ptr<IXMLReaderChar> reader = charReader("<a id=\"7\" Id=\"8\" name=\"n\" id=\"9\"/>");
    ASSERT_TRUE(reader->readNode());
    EXPECT_EQ(reader->countAttributes(), 4);
    EXPECT_STREQ(reader->findAttributeValue("id"), "7");
    EXPECT_STREQ(reader->findAttributeValue("Id"), "8");
    EXPECT_EQ(reader->findAttributeValue("ID"), nullptr);
    EXPECT_EQ(reader->findAttributeValue("i"), nullptr);
    // Failing lookups are quiet: a null name or an index outside 0 to 3 gives null, the OrEmpty
    // form gives an empty string, and the number forms give 0, so a missing number cannot be told
    // from a written 0.
    EXPECT_EQ(reader->findAttributeValue(nullptr), nullptr);
    EXPECT_STREQ(reader->findAttributeValueOrEmpty("name"), "n");
    EXPECT_STREQ(reader->findAttributeValueOrEmpty("missing"), "");
    EXPECT_STREQ(reader->getAttributeNameAt(3), "id");
    EXPECT_EQ(reader->getAttributeNameAt(4), nullptr);
    EXPECT_EQ(reader->getAttributeValueAt(-1), nullptr);
    EXPECT_EQ(reader->findAttributeInt("missing"), 0);
    EXPECT_EQ(reader->getAttributeFloatAt(9), 0.0f);

    // The end of a self-closing element has no attributes.
    ASSERT_TRUE(reader->readNode());
    EXPECT_EQ(reader->countAttributes(), 0);
    EXPECT_EQ(reader->findAttributeValue("id"), nullptr);
}

TEST(CXMLReaderImpl, WideAttributesAreFoundByWideName) {
    Ptr<IXMLReaderWide> reader = wideReader("<a id=\"7\" scale=\"2.5\"/>");
    ASSERT_TRUE(reader->readNode());
    EXPECT_EQ(std::wstring(reader->getElementName()), L"a");
    EXPECT_EQ(std::wstring(reader->findAttributeValue(L"id")), L"7");
    EXPECT_EQ(reader->findAttributeValue(L"Id"), nullptr);
    EXPECT_EQ(reader->findAttributeInt(L"id"), 7);
    EXPECT_EQ(reader->findAttributeFloat(L"scale"), 2.5f);
    EXPECT_EQ(reader->getAttributeFloatAt(1), 2.5f);
}

// The integer lookups drop the fraction: -2.9 gives -2, where rounding down would give -3. Values
// outside the 32-bit range stop at its ends, since a plain cast of 1e30 to int is undefined in
// C++, and a value that is not a number gives 0.
TEST(CXMLReaderImpl, NumbersTruncateTowardZeroAndSaturate) {
    Ptr<IXMLReaderChar> reader =
        charReader("<a p=\"2.9\" n=\"-2.9\" big=\"1e30\" small=\"-1e30\" none=\"nan\" word=\"abc\" e=\"1.5E3\"/>");
    ASSERT_TRUE(reader->readNode());
    EXPECT_EQ(reader->findAttributeInt("p"), 2);
    EXPECT_EQ(reader->findAttributeInt("n"), -2);
    EXPECT_EQ(reader->getAttributeIntAt(0), 2);
    EXPECT_EQ(reader->getAttributeIntAt(1), -2);
    EXPECT_EQ(reader->findAttributeInt("big"), INT32_MAX);
    EXPECT_EQ(reader->findAttributeInt("small"), INT32_MIN);
    EXPECT_EQ(reader->findAttributeInt("none"), 0);
    EXPECT_EQ(reader->findAttributeInt("word"), 0);
    // The lookup by name reads like the C library (an uppercase exponent counts), the lookup by index
    // like the engine's own reader (it does not).
    EXPECT_EQ(reader->findAttributeFloat("e"), 1500.0f);
    // Index 6 is the attribute e. Reading by index stops at the uppercase E, so 1.5E3 gives 1.5
    // here and 1500 through the name.
    EXPECT_EQ(reader->getAttributeFloatAt(6), 1.5f);
}

TEST(CXMLReaderImpl, SkipToElementPassesOtherNodes) {
    Ptr<IXMLReaderChar> reader = charReader("<?xml?><!-- c -->text<first/>more");
    ASSERT_TRUE(reader->skipToElement());
    EXPECT_STREQ(reader->getElementName(), "first");
    // Left over are the end node of first and the trailing word; neither is an element, so the
    // search runs to the end and fails.
    EXPECT_FALSE(reader->skipToElement());
}

// The unit size is in bytes, 2 or 4, and format is what the reader should report for that input.
struct EncodingCase {
    int unitSize;
    bool bigEndian;
    vantor::io::E_XML_TEXT_FORMAT format;
};

class CXMLReaderEncodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(CXMLReaderEncodings, ReadTheSameNodesAsThe8BitForm) {
    const EncodingCase& c = GetParam();
    // The accented letters are single bytes, so narrow() loses nothing in the wide transcripts.
    // The lone carriage return after the declaration is too short a run of white space to become a
    // node.
    const std::string plain = "<?xml version=\"1.0\"?>\r<doc lang='fr'>caf\xE9 &amp; cr\xE8me<!-- note -->"
                              "<![CDATA[<raw>]]><item n=\"3\"/></doc>";
    const std::string encoded = tools::EncodeWithByteOrderMark(plain, c.unitSize, c.bigEndian);

    Ptr<IXMLReaderChar> expected = charReader(plain);
    const std::string nodes = transcript(*expected);
    // Pinning the plain form to a literal first means the comparisons below cannot pass just
    // because two readers fail alike.
    ASSERT_EQ(nodes, "? | <doc lang=fr> | T{caf\xE9 & cr\xE8me} | C{ note } | D{<raw>} | <item n=3/> | </item> | "
                     "</doc>");

    Ptr<IXMLReaderChar> reader = charReader(encoded);
    EXPECT_EQ(transcript(*reader), nodes);
    EXPECT_EQ(reader->getInputFormat(), c.format);
    EXPECT_EQ(reader->getTargetFormat(), vantor::io::EXTF_8BIT);

    Ptr<IXMLReaderWide> wide = wideReader(encoded);
    EXPECT_EQ(transcript(*wide), nodes);
    EXPECT_EQ(wide->getInputFormat(), c.format);
    EXPECT_EQ(wide->getTargetFormat(), vantor::io::EXTF_UTF32_LE);
}

INSTANTIATE_TEST_SUITE_P(Forms, CXMLReaderEncodings,
                         ::testing::Values(EncodingCase{2, false, vantor::io::EXTF_UTF16_LE},
                                           EncodingCase{2, true, vantor::io::EXTF_UTF16_BE},
                                           EncodingCase{4, false, vantor::io::EXTF_UTF32_LE},
                                           EncodingCase{4, true, vantor::io::EXTF_UTF32_BE}));

TEST(CXMLReaderImpl, TheWideReaderKeepsCharactersBeyond8Bits) {
    std::string utf16;
    for (const uint32_t unit : {0xFEFFu, uint32_t('<'), uint32_t('a'), uint32_t('>'), 0x20ACu, 0x0100u, uint32_t('<'),
                                uint32_t('/'), uint32_t('a'), uint32_t('>')}) {
        // Writes the low byte first, so the unit 0xFEFF becomes the bytes FF FE, the mark of
        // little-endian UTF-16.
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    Ptr<IXMLReaderWide> wide = wideReader(utf16);
    ASSERT_TRUE(wide->readNode());
    ASSERT_TRUE(wide->readNode());
    EXPECT_EQ(std::wstring(wide->getNodeContent()), std::wstring(L"\x20AC\x0100"));

    // The 8-bit reader keeps the low 8 bits: U+0100 becomes a zero, where the text ends.
    Ptr<IXMLReaderChar> narrowReader = charReader(utf16);
    // The first node is the element a. After it the 8-bit text holds only the byte AC, from
    // U+20AC, and text with no markup after it is no node, so the second read fails.
    ASSERT_TRUE(narrowReader->readNode());
    EXPECT_FALSE(narrowReader->readNode());
}

TEST(CXMLReaderImpl, The8BitInputOfTheWideReaderWidensAsSignedBytes) {
    Ptr<IXMLReaderWide> wide = wideReader("<a v=\"\xE9\"/>");
    ASSERT_TRUE(wide->readNode());
    // The byte E9 is -23 as a signed char, so it is not widened to 233. The inner cast makes the
    // expectation the same whether plain char is signed or not.
    EXPECT_EQ(wide->getAttributeValueAt(0)[0], static_cast<wchar_t>(static_cast<signed char>('\xE9')));
    EXPECT_EQ(wide->getInputFormat(), vantor::io::EXTF_ASCII);
}

TEST(CXMLReaderImpl, TheTextEndsAtItsFirstZero) {
    // The length of 9 counts 4 + 1 + 4 characters; without it the string would be built only up to
    // the zero and the second element would never reach the reader.
    const std::string bytes("<a/>\0<b/>", 9);
    Ptr<IXMLReaderChar> reader = charReader(bytes);
    EXPECT_EQ(transcript(*reader), "<a/> | </a>");
}

TEST(CXMLReaderImpl, OddLengthsOfWideInputReadTheirLastPartialUnit) {
    // UTF-16 with one byte too many, UTF-32 with three.
    std::string utf16 = tools::EncodeWithByteOrderMark("<a/>", 2, false) + "x";
    std::string utf32 = tools::EncodeWithByteOrderMark("<a/>", 4, false) + "xyz";
    EXPECT_EQ(transcript(*charReader(utf16)), "<a/> | </a>");
    EXPECT_EQ(transcript(*wideReader(utf32)), "<a/> | </a>");
    // Only a mark.
    EXPECT_EQ(transcript(*charReader(std::string("\xFF\xFE", 2))), "");
    EXPECT_EQ(transcript(*wideReader(std::string("\xFE\xFF", 2))), "");
}

TEST(CXMLReaderImpl, AnEmptyOrMissingFileGivesNoNodes) {
    Ptr<IXMLReaderChar> empty = charReader("");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->readNode());
    // Before a first successful readNode() the kind is EXNK_NONE and the name is an empty string,
    // not null. Creation without a file is the case that returns null instead of a reader.
    EXPECT_EQ(empty->getNodeKind(), vantor::io::EXNK_NONE);
    EXPECT_STREQ(empty->getElementName(), "");
    EXPECT_EQ(createCharXMLReader(nullptr), nullptr);
    EXPECT_EQ(createWideXMLReader(nullptr), nullptr);
}

TEST(CXMLReaderImpl, ItReadsTheWholeFileFromItsCurrentPositionOnce) {
    const std::string xml = "<a/>";
    Ptr<IReadFile> file = memoryFile(xml);
    Ptr<IXMLReaderChar> reader = createCharXMLReader(file.get());
    // Position 4 is the end of the four-byte document, reached while the reader was created and
    // before a node was asked for. The transcript below then comes from the reader's own text.
    EXPECT_EQ(file->getPos(), 4);
    EXPECT_EQ(file->getReferenceCount(), 1); // the reader keeps no reference
    EXPECT_EQ(transcript(*reader), "<a/> | </a>");
}

} // namespace
