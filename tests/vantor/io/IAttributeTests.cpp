/*
 * Pins down how attributes holding a number, text, enumeration, byte block, light, texture or
 * pointer convert between types. A table of conversions drives one parameterised test, and the
 * separate tests after it cover what a single row cannot show, such as growing literal lists,
 * buffer limits and reference counts. Small maker functions return the objects through the common
 * interface, and in the tests a Ptr then owns them.
 */
#include "vantor/io/CBinaryAttribute.h"
#include "vantor/io/CBoolAttribute.h"
#include "vantor/io/CEnumAttribute.h"
#include "vantor/io/CFloatAttribute.h"
#include "vantor/io/CIntAttribute.h"
#include "vantor/io/CLightAttribute.h"
#include "vantor/io/CStringAttribute.h"
#include "vantor/io/CStringWArrayAttribute.h"
#include "vantor/io/CTextureAttribute.h"
#include "vantor/io/CUserPointerAttribute.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/ITexture.h"

#include "AttributeConversionTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

using namespace attribute_test;
using vantor::Ptr;
using vantor::io::CBinaryAttribute;
using vantor::io::CBoolAttribute;
using vantor::io::CEnumAttribute;
using vantor::io::CFloatAttribute;
using vantor::io::CIntAttribute;
using vantor::io::CLightAttribute;
using vantor::io::CStringAttribute;
using vantor::io::CStringWArrayAttribute;
using vantor::io::CTextureAttribute;
using vantor::io::CUserPointerAttribute;
using vantor::io::IAttribute;

// The null at the end marks where the list stops, since no length is passed with it. A literal's
// index is its position here, so reordering the entries would break the enumeration rows below.
const char* const kLevels[] = {"low", "high", nullptr};

// Returns an object that nobody holds yet; the caller has to put it into a Ptr, which counts it
// and later frees it. The interface as return type lets all makers fit the same slot of a table
// row.
IAttribute* makeBool(bool value) {
    return new CBoolAttribute("b", value, false);
}
IAttribute* makeInt(int32_t value) {
    return new CIntAttribute("i", value, false);
}
IAttribute* makeFloat(float value) {
    return new CFloatAttribute("f", value, false);
}
IAttribute* makeLevel(const char* literal) {
    return new CEnumAttribute("e", literal, kLevels, false);
}
IAttribute* makeNarrow(const char* text) {
    return new CStringAttribute("s", text, false);
}
// The argument's type picks the constructor, so this gives the wide mode of the class that
// makeNarrow uses in narrow mode. Narrowing keeps the low byte of a character: 0x141 becomes 0x41,
// which is why one row expects the letter A.
IAttribute* makeWide(const wchar_t* text) {
    return new CStringAttribute("w", text, false);
}

// Every reading and every text conversion of the single-value classes.
const Conversion kSingleValueConversions[] = {
    // Booleans: 1/0, "true"/"false"; only the exact text "true" sets true.
    {"bool true as int", [] { return makeBool(true); }, {}, asInt, "1"},
    {"bool true as float", [] { return makeBool(true); }, {}, asFloat, "1"},
    {"bool false as wide text", [] { return makeBool(false); }, {}, asStringW, "false"},
    {"bool true as narrow text", [] { return makeBool(true); }, {}, asString, "true"},
    {"bool from true", [] { return makeBool(false); }, setText("true"), asBool, "true"},
    {"bool from TRUE", [] { return makeBool(true); }, setText("TRUE"), asBool, "false"},
    {"bool from True", [] { return makeBool(true); }, setText("True"), asBool, "false"},
    {"bool from true and more", [] { return makeBool(true); }, setText("true "), asBool, "false"},
    {"bool from int 5", [] { return makeBool(false); }, [](IAttribute& a) { a.setInt(5); }, asBool, "true"},
    {"bool from float 0", [] { return makeBool(true); }, [](IAttribute& a) { a.setFloat(0.0f); }, asBool, "false"},

    // Integers: "%d" out, atoi in, floats truncated toward zero and saturated.
    {"int as float", [] { return makeInt(-7); }, {}, asFloat, "-7"},
    {"int as bool", [] { return makeInt(-7); }, {}, asBool, "true"},
    {"int zero as bool", [] { return makeInt(0); }, {}, asBool, "false"},
    {"int as wide text", [] { return makeInt(-2147483647 - 1); }, {}, asStringW, "-2147483648"},
    {"int as narrow text", [] { return makeInt(42); }, {}, asString, "42"},
    {"int from 12abc", [] { return makeInt(5); }, setText("12abc"), asInt, "12"},
    {"int from abc", [] { return makeInt(5); }, setText("abc"), asInt, "0"},
    {"int from blanks and sign", [] { return makeInt(5); }, setText("  +34"), asInt, "34"},
    {"int from huge text", [] { return makeInt(5); }, setText("99999999999"), asInt, "2147483647"},
    {"int from float -2.7", [] { return makeInt(5); }, [](IAttribute& a) { a.setFloat(-2.7f); }, asInt, "-2"},
    {"int from float 3e9", [] { return makeInt(5); }, [](IAttribute& a) { a.setFloat(3e9f); }, asInt, "2147483647"},
    {"int from NaN", [] { return makeInt(5); },
     [](IAttribute& a) { a.setFloat(std::numeric_limits<float>::quiet_NaN()); }, asInt, "0"},
    {"int from wide text", [] { return makeInt(5); }, [](IAttribute& a) { a.setStringW(L"-19"); }, asInt, "-19"},

    // Floats: six significant digits out, fast_atof_move in.
    {"float 0.1 as text", [] { return makeFloat(0.1f); }, {}, asStringW, "0.1"},
    {"float 2.5 as text", [] { return makeFloat(2.5f); }, {}, asStringW, "2.5"},
    {"float -3 as text", [] { return makeFloat(-3.0f); }, {}, asStringW, "-3"},
    {"float 123.4567 as text", [] { return makeFloat(123.4567f); }, {}, asStringW, "123.457"},
    {"float 1000000 as text", [] { return makeFloat(1000000.0f); }, {}, asStringW, "1e+06"},
    {"float 0.00001 as text", [] { return makeFloat(0.00001f); }, {}, asString, "1e-05"},
    {"float 0.000015 as text", [] { return makeFloat(0.000015f); }, {}, asString, "1.5e-05"},
    {"float as int", [] { return makeFloat(-2.75f); }, {}, asInt, "-2"},
    {"float beyond int as int", [] { return makeFloat(-1e20f); }, {}, asInt, "-2147483648"},
    {"float as bool", [] { return makeFloat(0.5f); }, {}, asBool, "true"},
    {"float from .5", [] { return makeFloat(9.0f); }, setText(".5"), asFloat, "0.5"},
    {"float from 1.e2", [] { return makeFloat(9.0f); }, setText("1.e2"), asFloat, "100"},
    {"float from blank first", [] { return makeFloat(9.0f); }, setText(" 1"), asFloat, "0"},
    {"float from plus first", [] { return makeFloat(9.0f); }, setText("+1"), asFloat, "0"},
    {"float from 2.5x", [] { return makeFloat(9.0f); }, setText("2.5x"), asFloat, "2.5"},
    {"float from int", [] { return makeFloat(9.0f); }, [](IAttribute& a) { a.setInt(16777217); }, asFloat,
     "1.67772e+07"},

    // Enumerations: the literal's position, ignoring case; unknown literals are kept and read -1.
    {"enum HIGH as int", [] { return makeLevel("HIGH"); }, {}, asInt, "1"},
    {"enum HIGH as float", [] { return makeLevel("HIGH"); }, {}, asFloat, "1"},
    {"enum HIGH as text", [] { return makeLevel("HIGH"); }, {}, asStringW, "HIGH"},
    {"enum medium as int", [] { return makeLevel("medium"); }, {}, asInt, "-1"},
    {"enum medium as bool", [] { return makeLevel("medium"); }, {}, asBool, "true"},
    {"enum low as bool", [] { return makeLevel("low"); }, {}, asBool, "false"},
    {"enum set by index", [] { return makeLevel("low"); }, [](IAttribute& a) { a.setInt(1); }, asEnum, "high"},
    {"enum set by index 2", [] { return makeLevel("low"); }, [](IAttribute& a) { a.setInt(2); }, asEnum, ""},
    {"enum set by index -1", [] { return makeLevel("low"); }, [](IAttribute& a) { a.setInt(-1); }, asEnum, ""},
    {"enum set by float", [] { return makeLevel("low"); }, [](IAttribute& a) { a.setFloat(1.9f); }, asEnum, "high"},
    {"enum set from text", [] { return makeLevel("low"); }, setText("anything"), asEnum, "anything"},
    {"enum set from null text", [] { return makeLevel("low"); }, setText(nullptr), asEnum, ""},

    // Strings: numbers and booleans read from the text; the other mode's text converts.
    {"string as int", [] { return makeNarrow("42.5xyz"); }, {}, asInt, "42"},
    {"string as float", [] { return makeNarrow("42.5xyz"); }, {}, asFloat, "42.5"},
    {"string TRUE as bool", [] { return makeNarrow("TRUE"); }, {}, asBool, "true"},
    {"string yes as bool", [] { return makeNarrow("yes"); }, {}, asBool, "false"},
    {"wide string as int", [] { return makeWide(L"17"); }, {}, asInt, "17"},
    {"wide string tRuE as bool", [] { return makeWide(L"tRuE"); }, {}, asBool, "true"},
    {"wide string narrowed", [] { return makeWide(L"a\x141z"); }, {}, asString, "aAz"},
    {"narrow string from int", [] { return makeNarrow("x"); }, [](IAttribute& a) { a.setInt(-5); }, asString, "-5"},
    {"wide string from float", [] { return makeWide(L"x"); }, [](IAttribute& a) { a.setFloat(0.25f); }, asStringW,
     "0.25"},
    {"narrow string from null", [] { return makeNarrow("x"); }, setText(nullptr), asString, ""},
    {"wide string from null", [] { return makeWide(L"x"); }, [](IAttribute& a) { a.setStringW(nullptr); }, asStringW,
     ""},
    {"narrow string from wide text", [] { return makeNarrow("x"); }, [](IAttribute& a) { a.setStringW(L"wide"); },
     asString, "wide"},

    // What no single-value class converts keeps the interface's fixed result.
    {"base colorf", [] { return makeInt(3); }, {}, asColorf, "(1, 1, 1, 1)"},
    {"base color", [] { return makeInt(3); }, {}, asColor, "0xffffffff"},
    {"base quaternion", [] { return makeInt(3); }, {}, asQuaternion, "(0, 0, 0, 1)"},
    {"base matrix", [] { return makeInt(3); }, {}, asMatrix, "(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)"},
    {"base line2d", [] { return makeInt(3); }, {}, asLine2d, "(0, 0)(1, 1)"},
    {"base line2di", [] { return makeInt(3); }, {}, asLine2dI, "(0, 0)(1, 1)"},
    {"base line3d", [] { return makeInt(3); }, {}, asLine3d, "(0, 0, 0)(1, 1, 1)"},
    {"base line3di", [] { return makeInt(3); }, {}, asLine3dI, "(0, 0, 0)(1, 1, 1)"},
    {"base box",
     [] { return makeInt(3); },
     {},
     asBBox,
     "(3.40282e+38, 3.40282e+38, 3.40282e+38)"
     "(-3.40282e+38, -3.40282e+38, -3.40282e+38)"},
    {"base plane", [] { return makeInt(3); }, {}, asPlane, "(0, 1, 0) -0"},
    {"base vector4d", [] { return makeInt(3); }, {}, asVector4D, "(0, 0, 0, 0)"},
    {"base rect", [] { return makeInt(3); }, {}, asRect, "(0, 0, 0, 0)"},
    {"base int pair", [] { return makeInt(3); }, {}, asIntPair, "(0, 0)"},
    {"base enum", [] { return makeInt(3); }, {}, asEnum, "<null>"},
    {"int ignores a matrix", [] { return makeInt(3); }, [](IAttribute& a) { a.setMatrix(vantor::core::matrix4()); },
     asInt, "3"},
    {"bool ignores a text list", [] { return makeBool(true); }, [](IAttribute& a) { a.setStringWArray({L"x"}); },
     asBool, "true"},
};

// Each row becomes its own test case, so one failing conversion does not hide the others. A row
// gives a label, a maker, a change, a reader and the expected text; an empty change means that the
// fresh value is read. For example, setInt(2) on the level "low" goes past the two literals, and
// asEnum expects an empty text.
class SingleValueConversions : public ::testing::TestWithParam<Conversion> {};

TEST_P(SingleValueConversions, GiveTheFixedResult) {
    checkConversion(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, SingleValueConversions, ::testing::ValuesIn(kSingleValueConversions));

// The codes are compared as plain numbers, so a renumbered type fails here even if the classes
// still agree among themselves. Narrow and wide strings share code 2.
TEST(IAttribute, TypeCodesAndNamesOfTheSingleValueClasses) {
    const std::array<std::pair<Ptr<IAttribute>, std::pair<int, const wchar_t*>>, 10> cases = {{
        {Ptr<IAttribute>(makeInt(0)), {0, L"int"}},
        {Ptr<IAttribute>(makeFloat(0)), {1, L"float"}},
        {Ptr<IAttribute>(makeNarrow("")), {2, L"string"}},
        {Ptr<IAttribute>(makeWide(L"")), {2, L"string"}},
        {Ptr<IAttribute>(makeBool(false)), {3, L"bool"}},
        {Ptr<IAttribute>(makeLevel("")), {4, L"enum"}},
        {Ptr<IAttribute>(new CStringWArrayAttribute("a", {}, false)), {21, L"stringwarray"}},
        {Ptr<IAttribute>(new CBinaryAttribute("b", nullptr, 0, false)), {24, L"binary"}},
        {Ptr<IAttribute>(new CLightAttribute("l", nullptr, nullptr, false)), {26, L"light"}},
        {Ptr<IAttribute>(new CUserPointerAttribute("p", nullptr, false)), {27, L"userPointer"}},
    }};
    for (const auto& [attribute, expected] : cases) {
        EXPECT_EQ(attribute->getType(), expected.first);
        EXPECT_STREQ(attribute->getTypeName(), expected.second);
    }
    Ptr<IAttribute> texture(new CTextureAttribute("t", nullptr, nullptr, false));
    EXPECT_EQ(texture->getType(), 25);
    EXPECT_STREQ(texture->getTypeName(), L"texture");
}

TEST(IAttribute, KeepsItsNameAndFlag) {
    Ptr<IAttribute> attribute(new CIntAttribute("Position X", 1, true));
    EXPECT_EQ(attribute->getName(), "Position X");
    EXPECT_TRUE(attribute->getFlag());
    EXPECT_EQ(attribute->getReferenceCount(), 1);
}

// Passing the literals again does not replace the list. Construction stores low and high, and the
// next call adds them once more, giving low, high, low, high.
TEST(CEnumAttribute, AppendsLiteralsOnEverySetEnumAndFindsTheFirst) {
    Ptr<CEnumAttribute> attribute(new CEnumAttribute("e", "high", kLevels, false));
    attribute->setEnum("HIGH", kLevels);
    ASSERT_EQ(attribute->getLiterals().size(), 4u);
    EXPECT_EQ(attribute->getLiterals()[2], "low");
    // The search ignores case and stops at the first match, so HIGH gives 1 and not 3, the index
    // of its second copy.
    EXPECT_EQ(attribute->getInt(), 1);
    // A null list adds nothing, yet the value still changes to low.
    attribute->setEnum("low", nullptr);
    EXPECT_EQ(attribute->getLiterals().size(), 4u);
    EXPECT_STREQ(attribute->getEnum(), "low");

    // Without any literals there is nothing to match, so the index is -1.
    Ptr<CEnumAttribute> empty(new CEnumAttribute("e", "x", nullptr, false));
    EXPECT_EQ(empty->getInt(), -1);
}

// One decoding example: the text to store, the length passed to getBinary and the buffer expected
// afterwards. The expected bytes are int so that -1 stays apart from the values 0 to 255.
struct BinaryCase {
    const char* text;
    // Zero or a negative length writes nothing. It must not exceed 5, the size of the buffer in
    // the test.
    int32_t maxLength;
    std::array<int, 5> bytes; // -1: left untouched
};

// Decoding zeroes maxLength bytes and never writes beyond them; upper-case digits count as 0 and a
// lone last digit gives its high nibble.
TEST(CBinaryAttribute, DecodesHexadecimalTextWithinTheBuffer) {
    // In "A0ff" the capital A counts as 0, so the first pair gives 0x00. In "0af" the last f has
    // no partner and becomes 0xF0, and the two bytes after it are zeroed because the length is 4.
    // With length 1, "0aff" gives 0x0A and the second pair is dropped.
    const BinaryCase cases[] = {
        {"0aff", 5, {0x0A, 0xFF, 0, 0, 0}},  {"A0ff", 2, {0x00, 0xFF, -1, -1, -1}}, {"0af", 4, {0x0A, 0xF0, 0, 0, -1}},
        {"0aff", 1, {0x0A, -1, -1, -1, -1}}, {"zz10", 2, {0x00, 0x10, -1, -1, -1}}, {"", 3, {0, 0, 0, -1, -1}},
        {"0102", 0, {-1, -1, -1, -1, -1}},   {"0102", -4, {-1, -1, -1, -1, -1}},
    };
    for (const BinaryCase& c : cases) {
        Ptr<IAttribute> attribute(new CBinaryAttribute("b", nullptr, 0, false));
        attribute->setString(c.text);
        uint8_t out[5];
        // A fill value that no row expects as a decoded byte makes untouched bytes visible.
        // Filling with zero would hide the difference between a zeroed byte and one that was never
        // written.
        std::memset(out, 0xEE, sizeof(out));
        attribute->getBinary(out, c.maxLength);
        // Checks the whole buffer and not just maxLength bytes, since a write past the limit has
        // to be caught too.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(out[i], c.bytes[i] < 0 ? 0xEE : c.bytes[i]) << c.text << " byte " << i;
        }
    }
}

TEST(CBinaryAttribute, WritesBytesAsLowerCaseHexadecimalPairs) {
    const uint8_t bytes[] = {0x0A, 0xFF, 0x00, 0x7C};
    Ptr<IAttribute> attribute(new CBinaryAttribute("b", bytes, 2, false));
    EXPECT_EQ(attribute->getString(), "0aff");
    EXPECT_EQ(attribute->getStringW(), L"0aff");
    // Setting replaces the earlier bytes instead of appending to them. The zero byte appears as 00
    // and does not end the text.
    attribute->setBinary(bytes, 4);
    EXPECT_EQ(attribute->getString(), "0aff007c");
    uint8_t out[4] = {};
    attribute->getBinary(out, 4);
    EXPECT_EQ(std::memcmp(out, bytes, 4), 0);
    // A length of zero empties the attribute instead of leaving the previous bytes in place. The
    // negative length after it must give an empty text too.
    attribute->setBinary(bytes, 0);
    EXPECT_EQ(attribute->getString(), "");
    attribute->setBinary(bytes, -3);
    EXPECT_EQ(attribute->getString(), "");
}

TEST(CStringAttribute, WideModeKeepsBytesApartFromItsText) {
    Ptr<IAttribute> attribute(new CStringAttribute("w", L"first", false));
    attribute->setString("caf\xE9");
    // The expected wide character is the byte read as a signed value: 0xE9 is 233, and 233 - 256 =
    // -23. Narrowing keeps the low byte, which is 0xE9 again, so the text survives the round trip.
    EXPECT_EQ(attribute->getStringW(), vantor::core::stringw(L"caf") + static_cast<wchar_t>(-23));
    EXPECT_EQ(attribute->getString(), "caf\xE9");

    const uint8_t bytes[] = {0x12, 0x34};
    // In wide mode the bytes have storage of their own, so the text must read the same after this
    // call as before it.
    attribute->setBinary(bytes, 2);
    EXPECT_EQ(attribute->getString(), "caf\xE9");
    uint8_t out[2] = {};
    attribute->getBinary(out, 2);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x34);
}

TEST(CStringWArrayAttribute, CopiesItsList) {
    vantor::io::StringWArray list = {L"one", L"two"};
    Ptr<IAttribute> attribute(new CStringWArrayAttribute("a", list, false));
    // Changing the caller's list after construction must not reach the attribute, so its first
    // entry is still "one".
    list[0] = L"changed";
    EXPECT_EQ(attribute->getStringWArray()[0], L"one");
    attribute->setStringWArray({L"x"});
    ASSERT_EQ(attribute->getStringWArray().size(), 1u);
    // A list offers no single text: the wide reading is empty even while the list holds "x".
    EXPECT_EQ(attribute->getStringW(), L"");
}

TEST(CUserPointerAttribute, KeepsTheFullAddressAndNeverTakesOneFromText) {
    int object = 0;
    Ptr<CUserPointerAttribute> attribute(new CUserPointerAttribute("p", &object, false));
    EXPECT_EQ(attribute->getUserPointer(), &object);
    EXPECT_TRUE(attribute->getBool());
    // The number keeps just the low 32 bits of the address. For 0x7FFF12345678 the same cast gives
    // 0x12345678, so a 64-bit address cannot be rebuilt from it.
    EXPECT_EQ(attribute->getInt(), static_cast<int32_t>(reinterpret_cast<uintptr_t>(&object)));
    EXPECT_EQ(attribute->getStringW(), L"");

    char expected[32];
    // The buffer needs room for "0x", up to 16 digits of a 64-bit address and the terminator, 19
    // characters in all. PRIxPTR supplies the lower-case format that fits uintptr_t on the
    // platform.
    std::snprintf(expected, sizeof(expected), "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(&object));
    EXPECT_EQ(attribute->getString(), expected);

    // A wide address survives in memory; the text of any address never becomes one.
    void* high = reinterpret_cast<void*>(uintptr_t{0x7FFF12345678});
    // The test stores and compares this made-up address but does not dereference it. The braces
    // above reject a number that does not fit, so compiling needs a uintptr_t wider than 32 bits.
    attribute->setUserPointer(high);
    EXPECT_EQ(attribute->getUserPointer(), high);
    EXPECT_EQ(attribute->getString(), "0x7fff12345678");
    // Setting a text clears the pointer instead of parsing it, so "0x1f" gives null and not
    // address 31.
    attribute->setString("0x1f");
    EXPECT_EQ(attribute->getUserPointer(), nullptr);
    // A real pointer goes back in first; otherwise the null left by the previous step would let
    // the wide check pass without proving anything.
    attribute->setUserPointer(&object);
    attribute->setStringW(L"0x7fff12345678");
    EXPECT_EQ(attribute->getUserPointer(), nullptr);
    EXPECT_FALSE(attribute->getBool());
}

TEST(CUserPointerAttribute, WritesItsTextIntoASizedBuffer) {
    Ptr<CUserPointerAttribute> attribute(
        new CUserPointerAttribute("p", reinterpret_cast<void*>(uintptr_t{0xABCDEF}), false));
    // The full text "0xabcdef" has eight characters, one more than this buffer holds beside a
    // terminator, so both calls with a size above zero have to cut it.
    char buffer[8];
    std::memset(buffer, '#', sizeof(buffer));
    // The size includes the terminator: 5 leaves room for the four characters "0xab" and a null at
    // index 4. The marker at index 5 shows that writing stopped there.
    attribute->writeTextTo(buffer, 5);
    EXPECT_STREQ(buffer, "0xab");
    EXPECT_EQ(buffer[5], '#');
    attribute->writeTextTo(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "0xabcde");
    // Size zero leaves no room even for a terminator, so the marker at the front must survive.
    buffer[0] = '#';
    attribute->writeTextTo(buffer, 0);
    EXPECT_EQ(buffer[0], '#');
}

TEST(CLightAttribute, HoldsACountedLightAndSaysOnlyWhetherItHasOne) {
    Ptr<vantor::video::CLight> light(new vantor::video::CLight);
    Ptr<CLightAttribute> attribute(new CLightAttribute("l", nullptr, nullptr, false));
    // The narrow text is the fixed word "light" even without a light, so it cannot tell whether
    // one is set. The wide text, the boolean and writeTextTo can.
    EXPECT_EQ(attribute->getString(), "light");
    EXPECT_EQ(attribute->getStringW(), L"");
    EXPECT_FALSE(attribute->getBool());
    // Filled with x, so that an empty result shows that a terminator was written at index 0.
    char buffer[8] = "xxxxxxx";
    attribute->writeTextTo(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "");

    attribute->setLight(light);
    EXPECT_EQ(light->getReferenceCount(), 2);
    EXPECT_EQ(attribute->getLight(), light);
    EXPECT_EQ(attribute->getStringW(), L"light");
    EXPECT_TRUE(attribute->getBool());
    attribute->writeTextTo(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "light");
    // Text is ignored here, unlike in the pointer attribute, where setting one clears the value.
    attribute->setString("anything");
    EXPECT_EQ(attribute->getLight(), light);

    // The attribute must give back its one reference, leaving the test's handle as the last
    // holder.
    attribute = nullptr;
    EXPECT_EQ(light->getReferenceCount(), 1);
}

TEST(CTextureAttribute, ItsReferenceTextNamesTheTextureOnlyWithADriver) {
    Ptr<vantor::video::ITexture> texture(new vantor::video::CNullDriver::CTexture(
        "rock", nullptr, vantor::video::STextureDesc{vantor::video::ETT_2D, vantor::video::EPF_R8G8B8A8, 0, 0, 4, 4}));
    Ptr<vantor::video::IVideoDriver> driver(new vantor::video::CNullDriver(nullptr, {4, 4}));
    // Taken as a baseline, since the checks are about what the attribute adds and not what the
    // driver starts with.
    const int32_t driverReferences = driver->getReferenceCount();

    // Without a driver the attribute still holds and counts the texture, but its text is empty. An
    // empty text therefore does not mean an empty attribute; the boolean tells the two apart.
    Ptr<CTextureAttribute> withoutDriver(new CTextureAttribute("t", texture, nullptr, false));
    EXPECT_EQ(texture->getReferenceCount(), 2);
    EXPECT_EQ(withoutDriver->getString(), "");
    EXPECT_TRUE(withoutDriver->getBool());

    // No texture-manager entry holds a text for this texture, so its file reads "<null>".
    Ptr<CTextureAttribute> attribute(new CTextureAttribute("t", texture, driver, false));
    EXPECT_EQ(driver->getReferenceCount(), driverReferences + 1);
    EXPECT_EQ(attribute->getString(), "<null>;rock");
    EXPECT_EQ(attribute->getStringW(), L"<null>;rock");
    char buffer[6];
    // Six characters of space hold five and the terminator, so the text is cut before the closing
    // bracket.
    attribute->writeTextTo(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "<null");
    EXPECT_EQ(attribute->getTexture(), texture);

    // An empty text drops the texture, and the reference text then turns empty although the driver
    // is still held.
    attribute->setString("");
    EXPECT_EQ(attribute->getTexture(), nullptr);
    EXPECT_EQ(attribute->getString(), "");
    // The texture goes back in first, so that the null text has something to clear.
    attribute->setTexture(texture);
    attribute->setString(nullptr);
    EXPECT_FALSE(attribute->getBool());

    // The second attribute has already lost its texture, so releasing the first takes the
    // texture's count from 2 to 1. Releasing the second returns its driver reference.
    withoutDriver = nullptr;
    attribute = nullptr;
    EXPECT_EQ(texture->getReferenceCount(), 1);
    EXPECT_EQ(driver->getReferenceCount(), driverReferences);
}

} // namespace
