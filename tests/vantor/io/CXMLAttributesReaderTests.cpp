/*
 * Feeds XML text to CXMLAttributesReader and checks the attribute container it fills, from single
 * elements up to a full round trip through CXMLAttributesWriter. readText covers the common case
 * of reading from before the first node, while tests that care where the XML reader stands drive
 * it themselves. A read fills the container group by group, and afterwards the container's current
 * group is the one the text ended in, which is the root when the tags are balanced. For the round
 * trip, writeBytes and dump turn a container into bytes and into comparable text.
 */
#include "vantor/io/CXMLAttributesReader.h"

#include "vantor/io/CAttributes.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/CXMLAttributesWriter.h"
#include "vantor/io/CXMLWriter.h"
#include "vantor/video/CLight.h"

#include "tools/vantor/StringWriteFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using vantor::Ptr;
using vantor::io::CAttributes;
using vantor::io::CXMLAttributesReader;
using vantor::io::CXMLAttributesWriter;
using vantor::io::IAttributes;
using vantor::io::IXMLReaderWide;
using vantor::io::StringWArray;
namespace core = vantor::core;
namespace video = vantor::video;

// Some tests pass a literal, whose temporary string is gone once the calling statement ends, so
// the XML reader has to take in the text before this returns.
Ptr<IXMLReaderWide> readerOver(const std::string& bytes) {
    Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "attributes.xml", false);
    return vantor::io::createWideXMLReader(file.get());
}

// Reads the text, starting before its first node.
Ptr<IAttributes> readText(const std::string& text, const wchar_t* elementName = nullptr) {
    // The result is returned even if the read fails; the expectation then marks the test as failed
    // without stopping it.
    Ptr<IAttributes> attributes(new CAttributes);
    Ptr<IXMLReaderWide> reader = readerOver(text);
    // With false the reader looks ahead for the element by itself. A null element name stands for
    // "attributes".
    CXMLAttributesReader attributesReader(reader.get(), false, elementName);
    EXPECT_TRUE(attributesReader.read(attributes.get()));
    return attributes;
}

// Writes from the container's current group downwards, header included, so the caller must have
// closed the groups it opened.
std::string writeBytes(IAttributes& attributes) {
    Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    Ptr<vantor::io::IXMLWriter> writer(new vantor::io::CXMLWriter(file.get()));
    CXMLAttributesWriter(writer.get(), true).write(&attributes);
    return file->getBytes();
}

// The structure and texts of the current group and everything below it, one line per entry.
std::wstring dump(IAttributes& attributes) {
    // An unnamed root holding the int Id and a group Body with the float Scale gives "[]int
    // Id=-1;{[Body]float Scale=1.5;}".
    std::wstring out = L"[" + std::wstring(attributes.getGroupName().begin(), attributes.getGroupName().end()) + L"]";
    for (int32_t i = 0; i < attributes.getCount(); ++i) {
        const char* name = attributes.getNameAt(i);
        out += std::wstring(attributes.getTypeNameAt(i)) + L" " + std::wstring(name, name + std::strlen(name)) + L"=" +
               std::wstring(attributes.getStringWAt(i).c_str()) + L";";
        // List items are bracketed one by one so that empty ones count: "one" and an empty text
        // give "<one><>", not the same as "<one>".
        for (const core::stringw& text : attributes.getStringWArrayAt(i)) {
            out += L"<" + std::wstring(text.c_str()) + L">";
        }
    }
    for (int32_t g = 0; g < attributes.getGroupCount(); ++g) {
        // Each group opened here is closed again after the recursion, so the caller finds its own
        // group current and the index g keeps its meaning.
        attributes.openGroupAt(g);
        out += L"{" + dump(attributes) + L"}";
        attributes.closeGroup();
    }
    return out;
}

TEST(CXMLAttributesReader, ReadsTheWrittenLayoutBack) {
    // The text is UTF-8 with a byte order mark and bare carriage returns as line ends. The int
    // behind the closing tag must not be taken in, as reading stops at the end of the element.
    const Ptr<IAttributes> attributes = readText("\xEF\xBB\xBF"
                                                 "<?xml version=\"1.0\"?>\r"
                                                 "<attributes>\r"
                                                 "\t<int name=\"Id\" value=\"-1\" />\r"
                                                 "\t<group name=\"Body\">\r"
                                                 "\t\t<float name=\"Scale\" value=\"1.5\" />\r"
                                                 "\t</group>\r"
                                                 "</attributes>\r"
                                                 "<int name=\"after\" value=\"1\" />");
    // Counts cover the current group alone: Scale inside Body is not included, and Body is counted
    // as a group.
    EXPECT_EQ(attributes->getCount(), 1);
    EXPECT_EQ(attributes->getInt("Id"), -1);
    EXPECT_EQ(attributes->getGroupCount(), 1);
    attributes->openGroup("Body");
    EXPECT_EQ(attributes->getFloat("Scale"), 1.5f);
    EXPECT_EQ(attributes->getTypeOf("Scale"), vantor::io::EAVT_FLOAT);
    attributes->closeGroup();
    // Opening Body went into the group that was read and did not add a second one of that name.
    EXPECT_EQ(attributes->getGroupCount(), 1);
}

TEST(CXMLAttributesReader, EachElementAddsItsKindFromTheValueText) {
    const Ptr<IAttributes> attributes = readText(
        "<attributes>"
        "<enum name='e' value='box'/><color name='c' value='ff112233'/><colorf name='cf' value='1, 0.5, 0, 1'/>"
        "<bool name='b' value='true'/><string name='s' value='a &amp; b'/><texture name='t' value='x.png;x'/>"
        "<vector2d name='v2' value='1, 2'/><vector4d name='v4' value='1 2 3 4'/><rect name='r' value='1,2,3,4'/>"
        "<matrix name='m' value='2, 0, 0, 0, 0, 2'/><quaternion name='q' value='0, 0, 0, 1'/>"
        "<box3d name='x' value='-1, -1, -1, 1, 1, 1'/><plane name='p' value='0, 1, 0, -2'/>"
        "<triangle name='tr' value='0,0,0, 1,0,0, 0,1,0'/><line2d name='l2' value='0,0,3,4'/>"
        "<line3d name='l3' value='0,0,0,1,1,1'/>"
        "<vector2di name='i2' value='5, -6'/><vector3di name='i3' value='1.9, 2, 3'/>"
        "<vector4di name='i4' value='1, 2, 3, 4'/><binary name='bin' value='0aff'/>"
        "<light name='light' value='light'/><userPointer name='ptr' value='0x1000'/>"
        "<floatlist name='fl' value='1'/><intlist name='il' value='1'/><unknown name='u' value='1'/>"
        "<int value='7'/><float name='nameless value'/>"
        "</attributes>");
    // Of the 27 elements nine are dropped, which leaves 18, the two with a missing name or value
    // among them.
    EXPECT_EQ(attributes->getCount(), 18);
    EXPECT_STREQ(attributes->getEnum("e"), "box");
    // The file carries the enum's text but no list of literals to look it up in, so there is no
    // index to give.
    EXPECT_EQ(attributes->getInt("e"), -1);
    // The text leads with the component that the constructor takes last, here ff.
    EXPECT_EQ(attributes->getColor("c"), video::SColor(0x11, 0x22, 0x33, 0xFF));
    EXPECT_EQ(attributes->getColorf("cf"), video::SColorf(1, 0.5f, 0, 1));
    EXPECT_TRUE(attributes->getBool("b"));
    EXPECT_EQ(attributes->getStringW("s"), L"a & b");
    EXPECT_EQ(attributes->getTypeOf("t"), vantor::io::EAVT_TEXTURE);
    // The entry keeps its texture kind although no texture comes of the text.
    EXPECT_EQ(attributes->getTexture("t"), nullptr);
    EXPECT_EQ(attributes->getVector2D("v2"), core::vector2df(1, 2));
    EXPECT_EQ(attributes->getVector4D("v4"), core::vector4df(1, 2, 3, 4));
    EXPECT_EQ(attributes->getRect("r"), core::rect<int32_t>(1, 2, 3, 4));
    // The matrix text has six numbers: the sixth lands in element 5, and the missing ones become
    // 0, not the 1 that an identity matrix has in element 15.
    EXPECT_EQ(attributes->getMatrix("m")[5], 2.0f);
    EXPECT_EQ(attributes->getMatrix("m")[15], 0.0f);
    EXPECT_EQ(attributes->getQuaternion("q"), core::quaternion(0, 0, 0, 1));
    EXPECT_EQ(attributes->getBBox("x"), core::aabbox3df({-1, -1, -1}, {1, 1, 1}));
    EXPECT_EQ(attributes->getPlane("p"), core::plane3df(0, 1, 0, -2));
    // A triangle asked for as a plane gives the plane through its corners: the edges (1,0,0) and
    // (0,1,0) have the cross product (0,0,1).
    EXPECT_EQ(attributes->getPlane("tr"), core::plane3df(0, 0, 1, -0.0f));
    EXPECT_EQ(attributes->getLine2d("l2"), core::line2df(0, 0, 3, 4));
    EXPECT_EQ(attributes->getLine3d("l3"), core::line3df(0, 0, 0, 1, 1, 1));
    // The kinds the writer writes but that do not come back from a file, and unknown ones, add nothing.
    for (const char* lost : {"i2", "i3", "i4", "bin", "light", "ptr", "fl", "il", "u"}) {
        EXPECT_FALSE(attributes->contains(lost)) << lost;
    }
    // Absent names and values read as empty texts.
    EXPECT_EQ(attributes->getInt(""), 7);
    EXPECT_EQ(attributes->getFloat("nameless value"), 0.0f);
}

TEST(CXMLAttributesReader, StringListsTakeTheirWholeCountWithAbsentValuesEmpty) {
    struct Case {
        const char* element;
        StringWArray expected;
    };
    // The count alone sets the length, and items are looked up by their exact names, so their
    // order in the element does not matter. In the fourth case 2.9 is cut to 2, the first of two
    // value1 wins, and "value01" and "value" match nothing. A count that is zero, negative or
    // absent gives an empty list.
    const Case cases[] = {
        {"<stringwarray name='a' count='2' value0='x'/>", {L"x", L""}},
        {"<stringwarray name='a' count='5' value0='x'/>", {L"x", L"", L"", L"", L""}},
        {"<stringwarray name='a' count='3' value2='c' value0='a' value1='b'/>", {L"a", L"b", L"c"}},
        {"<stringwarray name='a' count='2.9' value1='b' value1='second' value01='no' value='no'/>", {L"", L"b"}},
        {"<stringwarray name='a' count='0' value0='x'/>", {}},
        {"<stringwarray name='a' count='-5' value0='x'/>", {}},
        {"<stringwarray name='a' value0='x'/>", {}},
    };
    for (const Case& c : cases) {
        const Ptr<IAttributes> attributes = readText(std::string("<attributes>") + c.element + "</attributes>");
        EXPECT_EQ(attributes->getStringWArray("a"), c.expected) << c.element;
    }
    // A count far beyond any list is cut to the reader's fixed maximum, not to what the element holds.
    for (const char* huge : {"2000000000", "99999999999999999999"}) {
        const Ptr<IAttributes> attributes =
            readText(std::string("<attributes><stringwarray name='a' count='") + huge + "' value1='y'/></attributes>");
        const StringWArray strings = attributes->getStringWArray("a");
        ASSERT_EQ(strings.size(), 65536u) << huge;
        // A value within the limit is still read when the count is cut.
        EXPECT_EQ(strings[1], L"y");
        EXPECT_EQ(strings.back(), L"");
    }
}

TEST(CXMLAttributesReader, ChecksTheElementItStandsOnWhenAsked) {
    Ptr<IAttributes> attributes(new CAttributes);
    attributes->addInt("old", 1);
    Ptr<IXMLReaderWide> reader = readerOver("<scene><attributes><int name='a' value='1'/></attributes></scene>");
    ASSERT_TRUE(reader->skipToElement());
    // The reader stands on "scene", so the read is refused, yet the container has been emptied and
    // "old" is gone.
    EXPECT_FALSE(CXMLAttributesReader(reader.get(), true).read(attributes.get()));
    EXPECT_EQ(attributes->getCount(), 0);

    // This relies on the refused read leaving the XML reader on "scene": had it moved on, the next
    // element would be the int and the following read would fail too.
    ASSERT_TRUE(reader->skipToElement());
    EXPECT_TRUE(CXMLAttributesReader(reader.get(), true).read(attributes.get()));
    EXPECT_EQ(attributes->getInt("a"), 1);
    // The reader stands after the end tag of the element.
    EXPECT_TRUE(reader->readNode());
    EXPECT_EQ(std::wstring(reader->getElementName()), L"scene");

    Ptr<IXMLReaderWide> named = readerOver("<data><int name='b' value='2'/></data>");
    ASSERT_TRUE(named->skipToElement());
    EXPECT_TRUE(CXMLAttributesReader(named.get(), true, L"data").read(attributes.get()));
    EXPECT_EQ(attributes->getInt("b"), 2);
    // A read replaces what the container held and does not merge into it.
    EXPECT_FALSE(attributes->contains("a"));
}

TEST(CXMLAttributesReader, EmptyAndUnfinishedElements) {
    // A self-closing element has no end tag to stop at, so it must end the read at once or "after"
    // would be taken in.
    const Ptr<IAttributes> empty = readText("<attributes/><int name='after' value='1'/>");
    EXPECT_EQ(empty->getCount(), 0);

    // A self-closing group must likewise be closed straight away; otherwise "root" would land
    // inside "g".
    const Ptr<IAttributes> selfClosingGroup =
        readText("<attributes><group name='g'/><int name='root' value='1'/></attributes>");
    EXPECT_EQ(selfClosingGroup->getCount(), 1);
    EXPECT_EQ(selfClosingGroup->getGroupCount(), 1);

    // Text that breaks off still counts as read. No end tag closed "g", so it stays the current
    // group and "in" is found without opening anything.
    const Ptr<IAttributes> cut = readText("<attributes><group name='g'><int name='in' value='4'/><int name='x' val");
    EXPECT_EQ(cut->getGroupName(), "g");
    EXPECT_EQ(cut->getInt("in"), 4);

    const Ptr<IAttributes> other = readText("<data><int name='x' value='1'/></data><int name='y' value='2'/>", L"data");
    EXPECT_TRUE(other->contains("x"));
    EXPECT_FALSE(other->contains("y"));
}

// With 100000 levels, reading or releasing with one nested call per group could exhaust the call
// stack. dump recurses in that way, so it is not used here.
TEST(CXMLAttributesReader, DeeplyNestedGroupsAreReadAndReleased) {
    std::string text = "<attributes>";
    for (int i = 0; i < 100000; ++i) {
        text += "<group name='g'>";
    }
    text += "<int name='deep' value='1'/>";
    const Ptr<IAttributes> attributes = readText(text);
    // The groups are never closed in the text, which leaves the innermost one current.
    EXPECT_EQ(attributes->getInt("deep"), 1);
    attributes->clear();
    EXPECT_EQ(attributes->getGroupCount(), 0);
}

// What we write reads back equal: the same groups, names, kinds and texts, and written again the
// same bytes. Integer vectors, bytes, lights and pointers do not come back, so the source holds none.
TEST(CXMLAttributesReader, AWrittenContainerReadsBackEqual) {
    Ptr<IAttributes> source(new CAttributes);
    source->addInt("Id", -7);
    // A small value with six significant digits, which the written text must keep for the float to
    // come back the same.
    source->addFloat("Scale", 0.000123456f);
    source->addBool("Visible", true);
    // A byte above 0x7F and the characters XML reserves have to survive escaping and the change of
    // encoding.
    source->addString("Name", "caf\xE9 <&> \"quoted\" 'single'");
    // Line break, tab and carriage return inside a value must come back as they are, not turned
    // into spaces or merged as line ends.
    source->addStringW("Label", L"\x3b1\x3b2 line\nbreak\ttab\r");
    // The empty item in the middle must keep its place, and the last one looks like markup.
    source->addStringWArray("Texts", {L"one", L"", L"=\"three\"="});
    const char* const culling[] = {"false", "box", "frustum_box", nullptr};
    // Index 2 picks "frustum_box". The file holds that text and not the index, so the copy is
    // compared by its text below.
    source->addEnumByIndex("AutomaticCulling", 2, culling);
    source->addColor("Tint", video::SColor(0x10, 0x80, 0xF0, 0x7F));
    source->addColorf("Ambient", video::SColorf(0.2f, 0.4f, 0.6f, 1));
    source->openGroup("Geometry");
    source->addVector2D("Size", core::vector2df(640, 480.5f));
    source->addVector3D("Position", core::vector3df(1.5f, -2, 1e6f));
    source->addVector4D("Weights", core::vector4df(0.25f, 0.25f, 0.5f, 0));
    source->addRect("Viewport", core::rect<int32_t>(0, 0, 1024, 768));
    core::matrix4 transform;
    // The quaternion has unit length, 0.36 + 0.64 = 1, so it describes a pure rotation.
    transform.setRotationFromQuaternion(core::quaternion(0, 0.6f, 0, 0.8f));
    transform.setTranslation(core::vector3df(3, 2, 1));
    source->addMatrix("Transform", transform);
    source->addQuaternion("Rotation", core::quaternion(0, 0.6f, 0, 0.8f));
    // This group sits inside Geometry; the two closeGroup calls further down leave first it and
    // then Geometry.
    source->openNumberedGroup(0);
    source->addBBox("Bounds", core::aabbox3df({-1, -2, -3}, {1, 2, 3}));
    source->addPlane("Ground", core::plane3df(0, 1, 0, 0));
    source->addTriangle("Face", core::triangle3df({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    source->addLine2d("Edge", core::line2df(0, 0, 1, 1));
    source->addLine3d("Ray", core::line3df(0, 0, 0, 0, 0, -100));
    source->closeGroup();
    source->closeGroup();
    // A group without entries must be written and read back too, not dropped.
    source->openGroup("Empty");
    source->closeGroup();
    source->addTexture("Diffuse", nullptr);

    // The root is the current group again here, so the whole container is written and not a single
    // branch.
    const std::string written = writeBytes(*source);
    Ptr<IAttributes> copy(new CAttributes);
    Ptr<IXMLReaderWide> reader = readerOver(written);
    ASSERT_TRUE(CXMLAttributesReader(reader.get(), false).read(copy.get()));
    // dump compares kinds, names, texts and nesting without the writer, and the bytes then show
    // that writing the copy changes nothing. The typed checks below catch a value whose text
    // matches but which converts differently.
    EXPECT_EQ(dump(*copy), dump(*source));
    EXPECT_EQ(writeBytes(*copy), written);

    EXPECT_EQ(copy->getString("Name"), source->getString("Name"));
    EXPECT_EQ(copy->getStringW("Label"), source->getStringW("Label"));
    EXPECT_STREQ(copy->getEnum("AutomaticCulling"), "frustum_box");
    EXPECT_EQ(copy->getColor("Tint"), source->getColor("Tint"));
    copy->openGroup("Geometry");
    EXPECT_EQ(copy->getVector3D("Position"), core::vector3df(1.5f, -2, 1e6f));
    EXPECT_EQ(copy->getRect("Viewport"), core::rect<int32_t>(0, 0, 1024, 768));
    copy->openNumberedGroup(0);
    EXPECT_EQ(copy->getBBox("Bounds"), core::aabbox3df({-1, -2, -3}, {1, 2, 3}));
}

} // namespace
