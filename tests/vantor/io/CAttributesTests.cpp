/*
 * Tests the attribute container through its IAttributes interface. Attributes keep the order in
 * which they were added and can be reached by index or by name, where a name means the first
 * match. Groups nest: opening one makes it the target of the calls that follow until it is closed.
 * The tests cover these rules, the defaults given for missing entries, copies into caller buffers,
 * round trips through text, and the references held on drivers, textures and lights.
 */
#include "vantor/io/CAttributes.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/ITexture.h"

#include "AttributeDescriptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace attribute_test;
using vantor::Ptr;
using vantor::io::CAttributes;
using vantor::io::IAttributes;
using vantor::io::StringCArray;
using vantor::io::StringWArray;
namespace core = vantor::core;
namespace video = vantor::video;

// Each test starts with an empty container that has no video driver.
class CAttributesTest : public ::testing::Test {
protected:
    Ptr<IAttributes> attributes{new CAttributes(nullptr)};
};

// The set by name changes only the first "Id", so the values go from 1, 2 to 5, 2.
TEST_F(CAttributesTest, DuplicateNamesAreKeptAndByNameOperationsActOnTheFirst) {
    attributes->addInt("Id", 1);
    attributes->addInt("Id", 2);
    EXPECT_EQ(attributes->getCount(), 2);
    EXPECT_EQ(attributes->getInt("Id"), 1);
    attributes->setInt("Id", 5);
    EXPECT_EQ(attributes->getIntAt(0), 5);
    EXPECT_EQ(attributes->getIntAt(1), 2);
    EXPECT_EQ(attributes->indexOf("Id"), 0);
}

// Case, prefixes and trailing spaces all count in a name. An empty name is a valid one and can be
// looked up like the others.
TEST_F(CAttributesTest, NamesMatchExactly) {
    attributes->addInt("Id", 1);
    attributes->addVector3D("Position", core::vector3df(1, 2, 3));
    attributes->addFloat("", 4.0f);
    EXPECT_FALSE(attributes->contains("id"));
    EXPECT_EQ(attributes->getInt("id"), 0);
    EXPECT_FALSE(attributes->contains("Pos"));
    EXPECT_FALSE(attributes->contains("Position "));
    EXPECT_EQ(attributes->indexOf("Pos"), -1);
    EXPECT_EQ(attributes->getFloat(""), 4.0f);
    EXPECT_STREQ(attributes->getNameAt(2), "");
}

// The setter used decides the type of the attribute it creates. "Id" and the seven names set after
// it make eight, so "Tint" ends up at index 7.
TEST_F(CAttributesTest, SetByNameAddsAtTheEndWhenMissing) {
    attributes->addInt("Id", 1);
    attributes->setFloat("Scale", 2.0f);
    EXPECT_EQ(attributes->indexOf("Scale"), 1);
    EXPECT_EQ(attributes->getTypeOf("Scale"), vantor::io::EAVT_FLOAT);
    attributes->setString("Name", "rock");
    attributes->setStringW("Label", L"wide");
    attributes->setEnum("Mode", "b", nullptr);
    attributes->setBinary("Data", "\x01\x02", 2);
    attributes->setStringWArray("List", {L"x"});
    attributes->setColor("Tint", video::SColor(0xFF0000FF));
    EXPECT_EQ(attributes->getCount(), 8);
    EXPECT_EQ(attributes->getTypeAt(7), vantor::io::EAVT_COLOR);
    EXPECT_EQ(attributes->getColor("Tint"), video::SColor(0xFF0000FF));
}

// Setting null text is a removal, not an empty value. The first call drops the vector, which moves
// "second" to index 0; the wide setter then drops that one too. For a name that isn't there
// nothing is created or removed.
TEST_F(CAttributesTest, NullTextRemovesTheFirstAttributeOfThatNameWhateverItsType) {
    attributes->addVector3D("Name", core::vector3df(1, 2, 3));
    attributes->addString("Name", "second");
    attributes->addInt("Other", 7);
    attributes->setString("Name", nullptr);
    EXPECT_EQ(attributes->getCount(), 2);
    EXPECT_EQ(attributes->indexOf("Name"), 0);
    EXPECT_EQ(attributes->getString("Name"), "second");
    attributes->setStringW("Name", nullptr);
    EXPECT_EQ(attributes->indexOf("Name"), -1);
    EXPECT_EQ(attributes->getIntAt(0), 7);
    attributes->setString("Missing", nullptr);
    EXPECT_EQ(attributes->getCount(), 1);
}

// One row of the table of defaults: the label is for the failure message, and read returns one or
// more readings joined into a single text.
struct Reading {
    const char* label;
    std::function<std::string(const IAttributes&)> read;
    std::string expected;
};

// What the getters give for a missing name and for an index out of range (-1 and the count).
TEST_F(CAttributesTest, MissingNamesAndIndicesGiveTheDefaults) {
    // With a single attribute stored, index 1 equals the count and is the first one out of range.
    attributes->addInt("present", 1);
    // The rows that read twice join both results without a separator, so "00" is two zeros. Not
    // every default is all zeros: the float color has alpha 1, the matrix is the identity, and the
    // quaternion and the plane normal have a 1 in Y. The plane's "-0" is a negative zero, whose
    // sign %g prints, so the sign is part of what is expected.
    const Reading readings[] = {
        {"int", [](const IAttributes& a) { return describe(a.getInt("x")) + describe(a.getIntAt(1)); }, "00"},
        {"float", [](const IAttributes& a) { return describe(a.getFloat("x")) + describe(a.getFloatAt(-1)); }, "00"},
        {"bool", [](const IAttributes& a) { return describe(a.getBool("x")); }, "false"},
        {"string", [](const IAttributes& a) { return describe(a.getString("x")) + describe(a.getStringAt(1)); }, ""},
        {"wide string", [](const IAttributes& a) { return describe(a.getStringW("x")); }, ""},
        {"string list", [](const IAttributes& a) { return describe(int32_t(a.getStringWArray("x").size())); }, "0"},
        {"enum", [](const IAttributes& a) { return std::string(a.getEnum("x") == nullptr ? "null" : "text"); }, "null"},
        {"enum at", [](const IAttributes& a) { return std::string(a.getEnumAt(1) == nullptr ? "null" : "text"); },
         "null"},
        {"color", [](const IAttributes& a) { return describe(a.getColor("x")); }, "0x00000000"},
        {"colorf", [](const IAttributes& a) { return describe(a.getColorfAt(-1)); }, "(0, 0, 0, 1)"},
        {"vector2di", [](const IAttributes& a) { return describe(a.getVector2DI("x")); }, "(0, 0)"},
        {"vector3di", [](const IAttributes& a) { return describe(a.getVector3DI("x")); }, "(0, 0, 0)"},
        {"vector4di", [](const IAttributes& a) { return describe(a.getVector4DI("x")); }, "(0, 0, 0, 0)"},
        {"vector2d", [](const IAttributes& a) { return describe(a.getVector2D("x")); }, "(0, 0)"},
        {"vector3d", [](const IAttributes& a) { return describe(a.getVector3DAt(1)); }, "(0, 0, 0)"},
        {"vector4d", [](const IAttributes& a) { return describe(a.getVector4D("x")); }, "(0, 0, 0, 0)"},
        {"rect", [](const IAttributes& a) { return describe(a.getRect("x")); }, "(0, 0, 0, 0)"},
        {"matrix", [](const IAttributes& a) { return describe(a.getMatrix("x")); },
         "(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)"},
        {"quaternion", [](const IAttributes& a) { return describe(a.getQuaternion("x")); }, "(0, 1, 0, 0)"},
        {"box", [](const IAttributes& a) { return describe(a.getBBox("x")); }, "(0, 0, 0)(0, 0, 0)"},
        {"plane", [](const IAttributes& a) { return describe(a.getPlaneAt(-1)); }, "(0, 1, 0) -0"},
        {"triangle", [](const IAttributes& a) { return describe(a.getTriangle("x")); }, "(0, 0, 0)(0, 0, 0)(0, 0, 0)"},
        {"line2d", [](const IAttributes& a) { return describe(a.getLine2d("x")); }, "(0, 0)(0, 0)"},
        {"line3d", [](const IAttributes& a) { return describe(a.getLine3d("x")); }, "(0, 0, 0)(0, 0, 0)"},
        {"texture", [](const IAttributes& a) { return describe(a.getTexture("x") == nullptr); }, "true"},
        {"light", [](const IAttributes& a) { return describe(a.getLightAt(1) == nullptr); }, "true"},
        {"user pointer", [](const IAttributes& a) { return describe(a.getUserPointer("x") == nullptr); }, "true"},
        {"type", [](const IAttributes& a) { return describe(int32_t(a.getTypeOf("x"))); }, "29"},
        {"type at", [](const IAttributes& a) { return describe(int32_t(a.getTypeAt(-1))); }, "29"},
        {"type name", [](const IAttributes& a) { return describe(core::stringw(a.getTypeNameOf("x"))); }, "unknown"},
        {"type name at", [](const IAttributes& a) { return describe(core::stringw(a.getTypeNameAt(1))); }, "unknown"},
        {"name at", [](const IAttributes& a) { return std::string(a.getNameAt(1) == nullptr ? "null" : "name"); },
         "null"},
    };
    for (const Reading& reading : readings) {
        EXPECT_EQ(reading.read(*attributes), reading.expected) << reading.label;
    }
}

// Unlike the setters by name, those by index never add an attribute here: the count stays 1 and
// the stored value stays as it was.
TEST_F(CAttributesTest, SettersByIndexOutOfRangeChangeNothing) {
    attributes->addInt("a", 1);
    attributes->setIntAt(-1, 5);
    attributes->setIntAt(1, 5);
    attributes->setStringAt(1, "x");
    attributes->setBinaryAt(-1, "x", 1);
    attributes->setEnumAt(3, "x", nullptr);
    attributes->setMatrixAt(1, core::matrix4());
    EXPECT_EQ(attributes->getCount(), 1);
    EXPECT_EQ(attributes->getIntAt(0), 1);
    // A valid index shows that the setter itself works, so the unchanged value above is due to the
    // range check.
    attributes->setIntAt(0, 9);
    EXPECT_EQ(attributes->getInt("a"), 9);
}

// The attribute keeps the type it was added with, and values are converted on the way in and out.
// Setting 2.9 on an int therefore stores 2 and leaves the type an int. A vector read as a matrix
// becomes its translation.
TEST_F(CAttributesTest, GettersOfAnotherTypeConvertThroughTheAttribute) {
    attributes->addInt("count", 3);
    attributes->addVector3D("pos", core::vector3df(1, 2, 3));
    EXPECT_EQ(attributes->getFloat("count"), 3.0f);
    EXPECT_EQ(attributes->getString("count"), "3");
    EXPECT_EQ(attributes->getMatrix("pos").getTranslation(), core::vector3df(1, 2, 3));
    EXPECT_EQ(attributes->getStringW("pos"), L"1, 2, 3");
    attributes->setFloat("count", 2.9f);
    EXPECT_EQ(attributes->getInt("count"), 2);
    EXPECT_EQ(attributes->getTypeOf("count"), vantor::io::EAVT_INT);
}

// The counts taken after closing are those of the root, which sees neither the attributes inside
// its groups nor groups further down.
TEST_F(CAttributesTest, GroupsAreOpenedByNameReenteredAndCleared) {
    EXPECT_EQ(attributes->getGroupName(), "");
    attributes->openGroup("Light");
    attributes->addInt("x", 1);
    EXPECT_EQ(attributes->getGroupName(), "Light");
    attributes->closeGroup();
    EXPECT_EQ(attributes->getCount(), 0);
    // Opening a name that already exists goes back into that group, so "x" is still there and the
    // group count stays 1.
    attributes->openGroup("Light");
    EXPECT_EQ(attributes->getInt("x"), 1);
    attributes->closeGroup();
    EXPECT_EQ(attributes->getGroupCount(), 1);

    // A numbered group is an ordinary one named "group" plus the number, which is why opening
    // "group3" by name finds it.
    attributes->openNumberedGroup(3);
    attributes->addInt("n", 3);
    attributes->closeGroup();
    attributes->openGroup("group3");
    EXPECT_EQ(attributes->getInt("n"), 3);
    attributes->closeGroup();
    // The number is appended with its sign, giving "light-2". Names are case-sensitive, so this
    // isn't the earlier "Light".
    attributes->openGroupWithNumber("light", -2);
    EXPECT_EQ(attributes->getGroupName(), "light-2");
    attributes->closeGroup();
    attributes->openNumberedGroup(-1);
    EXPECT_EQ(attributes->getGroupName(), "group-1");
    attributes->closeGroup();
    // The groups, in the order of creation, are "Light", "group3", "light-2" and "group-1".
    EXPECT_EQ(attributes->getGroupCount(), 4);

    attributes->openGroupAt(1);
    EXPECT_EQ(attributes->getGroupName(), "group3");
    attributes->closeGroup();

    // Out of range, and closing at the root, leave the current group alone.
    attributes->openGroupAt(4);
    attributes->openGroupAt(-1);
    attributes->closeGroup();
    EXPECT_EQ(attributes->getGroupName(), "");
    EXPECT_EQ(attributes->getGroupCount(), 4);

    // Clearing from three levels down drops the whole tree, not just the group that is open, and
    // makes the root current again.
    attributes->openGroup("a");
    attributes->openGroup("b");
    attributes->openGroup("c");
    attributes->addInt("deep", 1);
    attributes->clear();
    EXPECT_EQ(attributes->getGroupName(), "");
    EXPECT_EQ(attributes->getCount(), 0);
    EXPECT_EQ(attributes->getGroupCount(), 0);
}

// Opening is not a pure lookup: code that only reads still leaves an empty group behind, which
// then counts.
TEST_F(CAttributesTest, ReadingAMissingGroupCreatesItEmpty) {
    attributes->openGroup("Missing");
    EXPECT_EQ(attributes->getVector3D("Position"), core::vector3df());
    attributes->closeGroup();
    EXPECT_EQ(attributes->getGroupCount(), 1);
}

// Releasing a chain this deep by having each group destroy its child would take stack space for
// each of the 200000 levels and overflow. The first half checks this for clear, the second for the
// destructor.
TEST_F(CAttributesTest, DeeplyNestedGroupsAreReleasedWithoutRecursion) {
    for (int i = 0; i < 200000; ++i) {
        attributes->openGroup("g");
        attributes->addInt("depth", i);
    }
    attributes->clear();
    EXPECT_EQ(attributes->getGroupCount(), 0);
    for (int i = 0; i < 200000; ++i) {
        attributes->openGroup("g");
    }
    // Dropping the last reference here runs the destructor inside the test, with all the groups
    // still open.
    attributes = nullptr;
}

// Lists of literals end with a null pointer. The attribute stores its text along with its own
// list, while getEnumIndex searches the list the caller passes: "c" is at 0 in onlyC and at 2 in
// literals. A null list, a missing name or a text not in the list gives -1.
TEST_F(CAttributesTest, EnumerationsByLiteralAndByIndex) {
    const char* const literals[] = {"a", "b", "c", nullptr};
    const char* const onlyC[] = {"c", nullptr};
    attributes->addEnumByIndex("mode", 2, literals);
    EXPECT_STREQ(attributes->getEnum("mode"), "c");
    EXPECT_EQ(attributes->getEnumIndex("mode", onlyC), 0);
    EXPECT_EQ(attributes->getEnumIndex("mode", literals), 2);
    EXPECT_EQ(attributes->getEnumIndex("mode", nullptr), -1);
    EXPECT_EQ(attributes->getEnumIndex("missing", literals), -1);
    EXPECT_EQ(attributes->getEnumIndexAt(0, onlyC), 0);
    EXPECT_STREQ(attributes->getEnumAt(0), "c");

    // The caller's list is compared exactly, unlike the attribute's own number reading.
    attributes->setEnum("mode", "C", nullptr);
    EXPECT_EQ(attributes->getEnumIndex("mode", onlyC), -1);
    EXPECT_EQ(attributes->getInt("mode"), 2);

    // An enumeration replaces the contents of the output array. For another type, a missing name
    // or a bad index the array is left as it was, so callers must clear it themselves if they need
    // it empty.
    StringCArray out = {"kept"};
    attributes->getEnumLiterals("mode", out);
    EXPECT_EQ(out, StringCArray({"a", "b", "c"}));
    attributes->addInt("number", 1);
    out = {"kept"};
    attributes->getEnumLiterals("number", out);
    attributes->getEnumLiterals("missing", out);
    attributes->getEnumLiteralsAt(5, out);
    EXPECT_EQ(out, StringCArray({"kept"}));
    attributes->getEnumLiteralsAt(0, out);
    EXPECT_EQ(out.size(), 3u);

    // Index 7 is past the three literals and gives an empty text, not a null one.
    attributes->addEnumByIndex("none", 7, literals);
    EXPECT_STREQ(attributes->getEnum("none"), "");
    EXPECT_EQ(attributes->getEnumIndex("number", literals), -1);
}

// The exact comparison pins the multiplier: dividing by 255 may differ in the last bit. Rounding
// back must still give the original bytes. The constructor takes red, green, blue, alpha, while
// the text puts alpha first: alpha 128 and blue 255 give "800000ff".
TEST_F(CAttributesTest, AddColorStoresEachByteTimesTheFloatNearestOneOver255) {
    attributes->addColor("tint", video::SColor(0, 0, 255, 128));
    const video::SColorf stored = attributes->getColorf("tint");
    EXPECT_EQ(stored.r, 0.0f);
    EXPECT_EQ(stored.g, 0.0f);
    EXPECT_EQ(stored.b, 255.0f * 0.003921569f);
    EXPECT_EQ(stored.a, 128.0f * 0.003921569f);
    EXPECT_EQ(attributes->getColor("tint"), video::SColor(0, 0, 255, 128));
    EXPECT_EQ(attributes->getStringW("tint"), L"800000ff");
}

// The sized copies never write past the buffer and always end it with a terminator.
TEST_F(CAttributesTest, SizedStringCopiesStayInTheirBuffer) {
    attributes->addString("name", "abcdefgh");
    attributes->addStringW("wide", L"\x3b1\x3b2\x3b3\x3b4");
    char narrow[6];
    std::memset(narrow, '#', sizeof(narrow));
    // A size of 4 leaves room for three characters and the terminator. The '#' at index 4 shows
    // that nothing past the given size was touched, though the array goes on.
    attributes->getStringInto("name", narrow, 4);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_EQ(narrow[4], '#');
    attributes->getStringInto("name", narrow, sizeof(narrow));
    EXPECT_STREQ(narrow, "abcde");
    // A missing name overwrites the earlier text with an empty one.
    attributes->getStringInto("missing", narrow, sizeof(narrow));
    EXPECT_STREQ(narrow, "");
    narrow[0] = '#';
    // With size 0 there is no room even for the terminator, so nothing is written.
    attributes->getStringInto("name", narrow, 0);
    EXPECT_EQ(narrow[0], '#');

    wchar_t wide[8];
    std::wmemset(wide, L'#', 8);
    // The size counts wide characters, not bytes: 3 gives two letters and the terminator.
    attributes->getStringWInto("wide", wide, 3);
    EXPECT_STREQ(wide, L"\x3b1\x3b2");
    EXPECT_EQ(wide[3], L'#');
    attributes->getStringWInto("wide", wide, 8);
    EXPECT_STREQ(wide, L"\x3b1\x3b2\x3b3\x3b4");
    // A narrow attribute is converted first and then cut, so seven of the eight letters fit.
    attributes->getStringWInto("name", wide, 8);
    EXPECT_STREQ(wide, L"abcdefg");
}

TEST_F(CAttributesTest, BinaryCopiesStayWithinMaxLength) {
    const uint8_t bytes[] = {1, 2, 3, 4};
    attributes->addBinary("data", bytes, 4);
    uint8_t out[6];
    // The 0xEE filler marks the bytes that a call leaves alone.
    std::memset(out, 0xEE, sizeof(out));
    attributes->getBinary("data", out, 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0xEE);
    // Asking for six bytes when four are stored copies the four and puts zero after them.
    attributes->getBinaryAt(0, out, 6);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(out[4], 0);
    std::memset(out, 0xEE, sizeof(out));
    // Unlike the string copies, a missing name or index leaves the buffer as it was, so callers
    // can't tell from the buffer alone unless they fill it beforehand.
    attributes->getBinary("missing", out, 6);
    attributes->getBinaryAt(1, out, 6);
    EXPECT_EQ(out[0], 0xEE);
    // Setting replaces both the bytes and the length, so the text is the two new bytes in hex and
    // no trace of the old four remains.
    attributes->setBinaryAt(0, bytes + 2, 2);
    EXPECT_EQ(attributes->getStringW("data"), L"0304");
    attributes->addBinaryFromText("text", L"0aff");
    attributes->getBinaryAt(1, out, 2);
    EXPECT_EQ(out[1], 0xFF);
}

// Adding "c" to the caller's list afterwards doesn't reach the stored one, which still has two
// entries until it is set again.
TEST_F(CAttributesTest, StringListsAreCopiedInAndOut) {
    StringWArray list = {L"a", L"b"};
    attributes->addStringWArray("list", list);
    list.push_back(L"c");
    EXPECT_EQ(attributes->getStringWArray("list").size(), 2u);
    attributes->setStringWArrayAt(0, list);
    EXPECT_EQ(attributes->getStringWArrayAt(0), list);
    EXPECT_EQ(attributes->getTypeNameOf("list"), std::wstring(L"stringwarray"));
}

// One value type of the round trip. The add function stores a sample, addFromText stores a second
// attribute from the first one's text, and readAt turns either one into text for the comparison.
// Both are named "v", so they can only be told apart by index.
struct Kind {
    const char* label;
    std::function<void(IAttributes&)> add;
    std::function<void(IAttributes&, const wchar_t*)> addFromText;
    std::function<std::string(const IAttributes&, int32_t)> readAt;
};

// Each kind's wide text, read back by its add-from-text operation, gives the same value (floats
// as their six significant digits give them).
TEST(CAttributes, EveryValueKindRoundTripsThroughItsText) {
    // Samples are chosen to strain the text form: negative numbers, both ends of the int range,
    // very small and very large floats, an empty box and bytes with the high bit set. The lowest
    // int is written as -2147483647 - 1 because 2147483648 alone doesn't fit an int.
    const Kind kinds[] = {
        {"int", [](IAttributes& a) { a.addInt("v", -123456789); },
         [](IAttributes& a, const wchar_t* t) { a.addIntFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getIntAt(i)); }},
        {"float", [](IAttributes& a) { a.addFloat("v", -0.000123f); },
         [](IAttributes& a, const wchar_t* t) { a.addFloatFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getFloatAt(i)); }},
        {"bool", [](IAttributes& a) { a.addBool("v", true); },
         [](IAttributes& a, const wchar_t* t) { a.addBoolFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getBoolAt(i)); }},
        {"color", [](IAttributes& a) { a.addColor("v", video::SColor(0x80FF4001)); },
         [](IAttributes& a, const wchar_t* t) { a.addColorFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getColorAt(i)); }},
        {"colorf", [](IAttributes& a) { a.addColorf("v", video::SColorf(0.1f, 2.5f, -1, 0.333333f)); },
         [](IAttributes& a, const wchar_t* t) { a.addColorfFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getColorfAt(i)); }},
        {"vector2di", [](IAttributes& a) { a.addVector2DI("v", core::vector2di(-5, 70000)); },
         [](IAttributes& a, const wchar_t* t) { a.addVector2DIFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getVector2DIAt(i)); }},
        {"vector3di", [](IAttributes& a) { a.addVector3DI("v", core::vector3di(1, -2, 2147483647)); },
         [](IAttributes& a, const wchar_t* t) { a.addVector3DIFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getVector3DIAt(i)); }},
        {"vector4di", [](IAttributes& a) { a.addVector4DI("v", core::vector4di(1, -2, 3, -2147483647 - 1)); },
         [](IAttributes& a, const wchar_t* t) { a.addVector4DIFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getVector4DIAt(i)); }},
        {"vector2d", [](IAttributes& a) { a.addVector2D("v", core::vector2df(1e-7f, -3e8f)); },
         [](IAttributes& a, const wchar_t* t) { a.addVector2DFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getVector2DAt(i)); }},
        {"vector3d", [](IAttributes& a) { a.addVector3D("v", core::vector3df(1.5f, -2, 0)); },
         [](IAttributes& a, const wchar_t* t) { a.addVector3DFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getVector3DAt(i)); }},
        {"vector4d", [](IAttributes& a) { a.addVector4D("v", core::vector4df(1, 2, 3, 1e6f)); },
         [](IAttributes& a, const wchar_t* t) { a.addVector4DFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getVector4DAt(i)); }},
        {"rect", [](IAttributes& a) { a.addRect("v", core::rect<int32_t>(-1, 2, 640, 480)); },
         [](IAttributes& a, const wchar_t* t) { a.addRectFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getRectAt(i)); }},
        {"matrix",
         [](IAttributes& a) {
             core::matrix4 m;
             // Four equal halves make a turn of 120 degrees about the diagonal, which only swaps
             // axes. The rotation part is therefore made of zeros and ones, and six digits lose
             // nothing.
             m.setRotationFromQuaternion(core::quaternion(0.5f, 0.5f, 0.5f, 0.5f));
             m.setTranslation(core::vector3df(10, -20, 30.25f));
             a.addMatrix("v", m);
         },
         [](IAttributes& a, const wchar_t* t) { a.addMatrixFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getMatrixAt(i)); }},
        {"quaternion", [](IAttributes& a) { a.addQuaternion("v", core::quaternion(0, 0.6f, 0, 0.8f)); },
         [](IAttributes& a, const wchar_t* t) { a.addQuaternionFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getQuaternionAt(i)); }},
        {"box", [](IAttributes& a) { a.addBBox("v", core::aabbox3df::empty()); },
         [](IAttributes& a, const wchar_t* t) { a.addBBoxFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getBBoxAt(i)); }},
        {"plane", [](IAttributes& a) { a.addPlane("v", core::plane3df(0, 0, -1, 12.5f)); },
         [](IAttributes& a, const wchar_t* t) { a.addPlaneFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getPlaneAt(i)); }},
        {"triangle",
         [](IAttributes& a) {
             a.addTriangle("v", core::triangle3df({1, 2, 3}, {-4, -5, -6}, {0.5f, 0.25f, 0.125f}));
         },
         [](IAttributes& a, const wchar_t* t) { a.addTriangleFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getTriangleAt(i)); }},
        {"line2d", [](IAttributes& a) { a.addLine2d("v", core::line2df(1, 2, 3, 4)); },
         [](IAttributes& a, const wchar_t* t) { a.addLine2dFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getLine2dAt(i)); }},
        {"line3d", [](IAttributes& a) { a.addLine3d("v", core::line3df(1, 2, 3, 4, 5, -6)); },
         [](IAttributes& a, const wchar_t* t) { a.addLine3dFromText("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getLine3dAt(i)); }},
        {"binary", [](IAttributes& a) { a.addBinary("v", "\x00\x7f\x80\xff", 4); },
         [](IAttributes& a, const wchar_t* t) { a.addBinaryFromText("v", t); },
         [](const IAttributes& a, int32_t i) {
             char bytes[4];
             a.getBinaryAt(i, bytes, 4);
             // Giving the length keeps all four bytes in the comparison; the first is zero and
             // would otherwise end the string at once.
             return std::string(bytes, 4);
         }},
        {"string", [](IAttributes& a) { a.addString("v", "caf\xE9 & <b>"); },
         [](IAttributes& a, const wchar_t* t) { a.addStringW("v", t); },
         [](const IAttributes& a, int32_t i) { return describe(a.getStringAt(i)); }},
        {"enum", [](IAttributes& a) { a.addEnum("v", "frustum_box", nullptr); },
         [](IAttributes& a, const wchar_t* t) { a.addEnum("v", describe(core::stringw(t)).c_str(), nullptr); },
         [](const IAttributes& a, int32_t i) { return std::string(a.getEnumAt(i)); }},
    };
    for (const Kind& kind : kinds) {
        // A new container for each kind puts the sample at index 0 and the one read from text at
        // index 1.
        Ptr<IAttributes> attributes(new CAttributes);
        kind.add(*attributes);
        const core::stringw text = attributes->getStringWAt(0);
        kind.addFromText(*attributes, text.c_str());
        EXPECT_EQ(kind.readAt(*attributes, 1), kind.readAt(*attributes, 0)) << kind.label << ": " << describe(text);
        // Equal texts alone could come from another type through conversion, so the types are
        // compared too.
        EXPECT_EQ(attributes->getTypeAt(1), attributes->getTypeAt(0)) << kind.label;
    }
}

TEST(CAttributes, HandsItsDriverToTextureAndLightAttributesAndReleasesEverything) {
    Ptr<video::IVideoDriver> driver(new video::CNullDriver(nullptr, {2, 2}));
    // Later counts are compared with this baseline, so the test doesn't depend on how many
    // references a new driver starts with.
    const int32_t driverReferences = driver->getReferenceCount();
    Ptr<video::ITexture> texture(new video::CNullDriver::CTexture(
        "stone", nullptr, video::STextureDesc{video::ETT_2D, video::EPF_R8G8B8A8, 0, 0, 4, 4}));
    Ptr<video::CLight> light(new video::CLight);
    {
        Ptr<IAttributes> attributes(new CAttributes(driver.get()));
        EXPECT_EQ(driver->getReferenceCount(), driverReferences + 1);
        attributes->addTexture("diffuse", texture);
        attributes->addLight("sun", light);
        attributes->openGroup("inner");
        attributes->setTexture("detail", texture);
        attributes->closeGroup();
        // One reference belongs to the container, and the three more match the three attributes:
        // "diffuse", "sun" and "detail" in the inner group.
        EXPECT_EQ(driver->getReferenceCount(), driverReferences + 4);
        // The three holders are the test's own Ptr and the two texture attributes.
        EXPECT_EQ(texture->getReferenceCount(), 3);
        EXPECT_EQ(attributes->getTexture("diffuse"), texture);
        EXPECT_EQ(attributes->getLightAt(1), light);
        EXPECT_EQ(attributes->getStringW("diffuse"), L"<null>;stone");
        // A null light empties the attribute but doesn't remove it, unlike null text. The light's
        // reference is given up at once, and "sun" can still be read.
        attributes->setLight("sun", nullptr);
        EXPECT_EQ(light->getReferenceCount(), 1);
        EXPECT_EQ(attributes->getString("sun"), "light");
    }
    // Leaving the block destroys the container, including the texture inside the nested group, so
    // both counts must be back where they started.
    EXPECT_EQ(driver->getReferenceCount(), driverReferences);
    EXPECT_EQ(texture->getReferenceCount(), 1);
}

// An address written as text gives a null pointer, so attributes loaded from text can't make the
// program follow an address of their choosing.
TEST(CAttributes, UserPointersKeepTheirAddressButNeverComeFromText) {
    int object = 0;
    Ptr<IAttributes> attributes(new CAttributes);
    attributes->addUserPointer("owner", &object);
    EXPECT_EQ(attributes->getUserPointer("owner"), &object);
    attributes->addUserPointerFromText("planted", L"0x1000");
    EXPECT_EQ(attributes->getUserPointer("planted"), nullptr);
    attributes->setUserPointerAt(0, nullptr);
    EXPECT_EQ(attributes->getUserPointerAt(0), nullptr);
}

} // namespace
