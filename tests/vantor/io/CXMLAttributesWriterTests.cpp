/*
 * Fills an attribute container, writes it with CXMLAttributesWriter into a string-backed file and
 * compares the complete text, white space included. The fixture owns the container and its write
 * method does the rest, decoding the file's UTF-32 bytes so that expectations can be plain wide
 * literals. Writing starts at the container's current group, so the groups a test leaves open
 * decide what appears.
 */
#include "vantor/io/CXMLAttributesWriter.h"

#include "vantor/io/CAttributes.h"
#include "vantor/io/CXMLWriter.h"

#include "tools/vantor/StringWriteFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::Ptr;
using vantor::io::CAttributes;
using vantor::io::CXMLAttributesWriter;
using vantor::io::IAttributes;

// The written bytes as text: each character is one 32-bit little-endian unit.
std::wstring decodeUtf32(const std::string& bytes) {
    std::wstring text;
    // Bytes at the end that do not fill a unit of four are left out.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        uint32_t unit = 0;
        for (int b = 0; b < 4; ++b) {
            // The byte goes through uint8_t first because char may be signed: 0xFF would otherwise
            // widen to 0xFFFFFFFF and spoil the higher bytes. The byte order mark FF FE 00 00 thus
            // gives 0xFEFF.
            unit |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + b])) << (8 * b);
        }
        text += static_cast<wchar_t>(unit);
    }
    return text;
}

class CXMLAttributesWriterTest : public ::testing::Test {
protected:
    std::wstring write(bool header, const wchar_t* elementName = nullptr) {
        // A new file for each call keeps the output of several writes in one test apart.
        Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
        Ptr<vantor::io::IXMLWriter> writer(new vantor::io::CXMLWriter(file.get()));
        // Without the header both the byte order mark and the XML declaration are missing. A null
        // element name gives "attributes".
        CXMLAttributesWriter attributesWriter(writer.get(), header, elementName);
        EXPECT_TRUE(attributesWriter.write(attributes.get()));
        return decodeUtf32(file->getBytes());
    }

    // GoogleTest builds a new fixture for each test, so every test starts with an empty container.
    Ptr<IAttributes> attributes{new CAttributes};
};

TEST_F(CXMLAttributesWriterTest, WritesOneLinePerElementIndentedByDepth) {
    attributes->addInt("Id", -1);
    attributes->openGroup("Body");
    attributes->addFloat("Scale", 1.5f);
    attributes->closeGroup();
    EXPECT_EQ(write(true), L"\xFEFF<?xml version=\"1.0\"?>\r"
                           L"<attributes>\r"
                           L"\t<int name=\"Id\" value=\"-1\" />\r"
                           L"\t<group name=\"Body\">\r"
                           L"\t\t<float name=\"Scale\" value=\"1.5\" />\r"
                           L"\t</group>\r"
                           L"</attributes>\r");
}

TEST_F(CXMLAttributesWriterTest, EveryKindIsWrittenUnderItsTypeNameWithItsWideText) {
    attributes->addColor("c", vantor::video::SColor(0x11, 0x22, 0x33, 0xFF));
    attributes->addColorf("f", vantor::video::SColorf(1, 0.5f, 0, 1));
    attributes->addVector3DI("i", vantor::core::vector3di(1, -2, 3));
    // The length is passed along, and each byte becomes two lower-case hex digits, 0x01 keeping
    // its leading zero.
    attributes->addBinary("b", "\x01\xAB", 2);
    attributes->addLight("l", nullptr);
    // A pointer that is not null is still written as an empty value, so no memory address gets
    // into the file.
    attributes->addUserPointer("p", attributes.get());
    attributes->addEnum("e", "box", nullptr);
    attributes->addStringW("s", L"a<b & \"c\"");
    attributes->addBool("t", true);
    EXPECT_EQ(write(false), L"<attributes>\r"
                            L"\t<color name=\"c\" value=\"ff112233\" />\r"
                            L"\t<colorf name=\"f\" value=\"1, 0.5, 0, 1\" />\r"
                            L"\t<vector3di name=\"i\" value=\"1, -2, 3\" />\r"
                            L"\t<binary name=\"b\" value=\"01ab\" />\r"
                            L"\t<light name=\"l\" value=\"\" />\r"
                            L"\t<userPointer name=\"p\" value=\"\" />\r"
                            L"\t<enum name=\"e\" value=\"box\" />\r"
                            L"\t<string name=\"s\" value=\"a&lt;b &amp; &quot;c&quot;\" />\r"
                            L"\t<bool name=\"t\" value=\"true\" />\r"
                            L"</attributes>\r");
}

TEST_F(CXMLAttributesWriterTest, StringListsWriteTheirCountAndNumberedValues) {
    attributes->addStringWArray("names", {L"one", L"", L"three"});
    // An empty list keeps its element with a count of 0, which tells it from a list that was never
    // added.
    attributes->addStringWArray("none", {});
    EXPECT_EQ(write(false, L"data"), L"<data>\r"
                                     L"\t<stringwarray name=\"names\" count=\"3\" value0=\"one\" value1=\"\" "
                                     L"value2=\"three\" />\r"
                                     L"\t<stringwarray name=\"none\" count=\"0\" />\r"
                                     L"</data>\r");
}

TEST_F(CXMLAttributesWriterTest, UnnamedGroupsWriteNoElementAndTheCurrentGroupIsKept) {
    // Having no element of its own, the unnamed group passes its contents up a level: "inner" and
    // the group "named" appear directly below the root element.
    attributes->openGroup("");
    attributes->addInt("inner", 1);
    attributes->openGroup("named");
    attributes->addInt("deep", 2);
    attributes->closeGroup();
    attributes->closeGroup();
    attributes->openGroup("last");
    attributes->closeGroup();
    // The earlier "named" lies inside the unnamed group, so this opens a new, empty one at the
    // root.
    attributes->openGroup("named");
    // The current group's siblings and parent are left out, so neither "inner" nor "last" appears.
    EXPECT_EQ(write(false), L"<attributes>\r"
                            L"\t<group name=\"named\">\r"
                            L"\t</group>\r"
                            L"</attributes>\r");
    // The writer opens and closes groups as it walks, and must end in the one it started from.
    EXPECT_EQ(attributes->getGroupName(), "named");
    attributes->closeGroup();
    EXPECT_EQ(write(false), L"<attributes>\r"
                            L"\t<int name=\"inner\" value=\"1\" />\r"
                            L"\t<group name=\"named\">\r"
                            L"\t\t<int name=\"deep\" value=\"2\" />\r"
                            L"\t</group>\r"
                            L"\t<group name=\"last\">\r"
                            L"\t</group>\r"
                            L"\t<group name=\"named\">\r"
                            L"\t</group>\r"
                            L"</attributes>\r");
    EXPECT_EQ(attributes->getGroupName(), "");
}

} // namespace
