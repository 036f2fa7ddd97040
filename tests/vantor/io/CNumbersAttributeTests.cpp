/*
 * Fixes how attributes made of several numbers, such as vectors, colours, matrices, boxes and
 * lines, convert to and from text and other kinds of value. Most of it is a table: a row creates
 * an attribute, may change it through one setter, reads it in some form and names the expected
 * text, and a single parameterised test runs the rows one by one. Separate tests cover what the
 * table does not suit: type codes and names, list access, and round trips over many values.
 * Expected values include unusual results on purpose, so a changed row means changed behaviour for
 * stored data or callers.
 */
#include "vantor/io/CBBoxAttribute.h"
#include "vantor/io/CColorAttribute.h"
#include "vantor/io/CColorfAttribute.h"
#include "vantor/io/CLine2dAttribute.h"
#include "vantor/io/CLine3dAttribute.h"
#include "vantor/io/CMatrixAttribute.h"
#include "vantor/io/CNumbersAttribute.h"
#include "vantor/io/CPlaneAttribute.h"
#include "vantor/io/CQuaternionAttribute.h"
#include "vantor/io/CRectAttribute.h"
#include "vantor/io/CTriangleAttribute.h"
#include "vantor/io/CVector2DAttribute.h"
#include "vantor/io/CVector2DIAttribute.h"
#include "vantor/io/CVector3DAttribute.h"
#include "vantor/io/CVector3DIAttribute.h"
#include "vantor/io/CVector4DAttribute.h"
#include "vantor/io/CVector4DIAttribute.h"

#include "AttributeConversionTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace attribute_test;
using namespace vantor::io;
using vantor::Ptr;
namespace core = vantor::core;
namespace video = vantor::video;

// Returns a new object that nobody owns yet. The rows call this inside a lambda, so each one gets
// a fresh attribute and no setter can affect another row.
IAttribute* vector3d(float x, float y, float z) {
    return new CVector3DAttribute("v", core::vector3df(x, y, z), false);
}
// The integer counterpart, needed because integer attributes parse and store their components
// differently: "1.9" becomes 1, and 16777217 survives although a float cannot hold it.
IAttribute* vector3di(int x, int y, int z) {
    return new CVector3DIAttribute("v", core::vector3di(x, y, z), false);
}
// The channels go in as given, without limiting them to 0 to 1, which lets a row start from a red
// of 1.5.
IAttribute* colorf(float r, float g, float b, float a) {
    return new CColorfAttribute("c", video::SColorf(r, g, b, a), false);
}
// A colour attribute holding the 32-bit colour as setColor stores it.
IAttribute* color(uint32_t value) {
    // The constructor takes float channels, so the packed value has to go in through setColor. The
    // black or default start value is overwritten at once.
    IAttribute* attribute = new CColorAttribute("c", video::SColorf(), false);
    attribute->setColor(video::SColor(value));
    return attribute;
}

// The expected text for sources that do not fill a matrix, such as vector2d and the integer
// vectors. By contrast, vector3d and vector4d put their values into the last four elements, giving
// 1, 2, 3, 1 for the vector3d (1, 2, 3). The identity quaternion also yields this text, but by
// calculation.
const char* const kIdentity = "(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)";

// A row holds a name, a function creating the attribute, a change to apply, the reading and its
// expected text; {} means that nothing is changed first. The vector3d rows for text start from (9,
// 9, 9), so a component that the setter fails to reset would show up as a 9. A dot directly before
// a digit is a separator here, which is why ".5" gives 5, while missing numbers become 0 and
// surplus ones are dropped.
const Conversion kNumberConversions[] = {
    // Text: components joined by ", "; any run of other characters than '-' and digits separates.
    {"vector3d as text", [] { return vector3d(1.5f, -2, 0); }, {}, asString, "1.5, -2, 0"},
    {"vector3d as wide text", [] { return vector3d(1e6f, 1e-5f, 0.1f); }, {}, asStringW, "1e+06, 1e-05, 0.1"},
    {"vector3d from its text", [] { return vector3d(9, 9, 9); }, setText("1.5, -2, 0"), asVector3D, "(1.5, -2, 0)"},
    {"vector3d from blanks", [] { return vector3d(9, 9, 9); }, setText("1 2 3"), asVector3D, "(1, 2, 3)"},
    {"vector3d from brackets", [] { return vector3d(9, 9, 9); }, setText("(1;2;3)"), asVector3D, "(1, 2, 3)"},
    {"vector3d from too few", [] { return vector3d(9, 9, 9); }, setText("1,2"), asVector3D, "(1, 2, 0)"},
    {"vector3d from too many", [] { return vector3d(9, 9, 9); }, setText("1,2,3,4"), asVector3D, "(1, 2, 3)"},
    {"vector3d from .5", [] { return vector3d(9, 9, 9); }, setText(".5"), asVector3D, "(5, 0, 0)"},
    {"vector3d from +1", [] { return vector3d(9, 9, 9); }, setText("+1, 2"), asVector3D, "(1, 2, 0)"},
    {"vector3d from exponents", [] { return vector3d(9, 9, 9); }, setText("1e+06, 2, -1.5e-05"), asVector3D,
     "(1e+06, 2, -1.5e-05)"},
    {"vector3d from lone minus", [] { return vector3d(9, 9, 9); }, setText("- 4 -"), asVector3D, "(-0, 4, -0)"},
    {"vector3d from nothing", [] { return vector3d(9, 9, 9); }, setText("none"), asVector3D, "(0, 0, 0)"},
    {"vector3d from null", [] { return vector3d(9, 9, 9); }, setText(nullptr), asVector3D, "(0, 0, 0)"},
    {"vector3d from wide text", [] { return vector3d(9, 9, 9); }, [](IAttribute& a) { a.setStringW(L"[4|5|6]"); },
     asVector3D, "(4, 5, 6)"},
    {"vector3di from floats", [] { return vector3di(9, 9, 9); }, setText("1.9, -1.9, 3"), asVector3DI, "(1, -1, 3)"},
    {"vector3di from large integers", [] { return vector3di(0, 0, 0); }, setText("16777217, -2147483648, 99999999999"),
     asVector3DI, "(16777217, -2147483648, 2147483647)"},
    {"vector3di as text", [] { return vector3di(-4, 0, 2147483647); }, {}, asString, "-4, 0, 2147483647"},

    // Readings as other kinds.
    {"vector3d as int", [] { return vector3d(-2.5f, 7, 8); }, {}, asInt, "-2"},
    {"vector3d as float", [] { return vector3d(-2.5f, 7, 8); }, {}, asFloat, "-2.5"},
    {"vector3d of zeros as bool", [] { return vector3d(0, 0, 0); }, {}, asBool, "false"},
    {"vector3d with one value as bool", [] { return vector3d(0, 0, 0.5f); }, {}, asBool, "true"},
    {"vector3d as quaternion", [] { return vector3d(1, 2, 3); }, {}, asQuaternion, "(1, 2, 3, 0)"},
    {"vector3d as matrix",
     [] { return vector3d(1, 2, 3); },
     {},
     asMatrix,
     "(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1)"},
    {"vector3d as vector4d", [] { return vector3d(1, 2, 3); }, {}, asVector4D, "(1, 2, 3, 0)"},
    {"vector3d as vector2di", [] { return vector3d(1.9f, -2.9f, 3); }, {}, asVector2DI, "(1, -2)"},
    {"vector3d as colorf", [] { return vector3d(0.5f, 0.25f, 1); }, {}, asColorf, "(0.5, 0.25, 1, 0)"},
    {"vector3d as line3d", [] { return vector3d(1, 2, 3); }, {}, asLine3d, "(1, 2, 3)(0, 0, 0)"},
    {"vector3d as plane", [] { return vector3d(1, 2, 3); }, {}, asPlane, "(1, 2, 3) 0"},
    {"vector3d as int pair", [] { return vector3d(1, 2, 3); }, {}, asIntPair, "(0, 0)"},
    {"vector3d as line2di", [] { return vector3d(1, 2, 3); }, {}, asLine2dI, "(0, 0)(1, 1)"},
    {"vector2di as rect",
     [] { return new CVector2DIAttribute("v", core::vector2di(5, 7), false); },
     {},
     asRect,
     "(5, 7, 5, 7)"},
    {"vector2di as matrix",
     [] { return new CVector2DIAttribute("v", core::vector2di(5, 7), false); },
     {},
     asMatrix,
     kIdentity},
    {"vector2di as colorf",
     [] { return new CVector2DIAttribute("v", core::vector2di(51, 255), false); },
     {},
     asColorf,
     "(0.2, 1, 0, 0)"},
    {"vector2d as matrix",
     [] { return new CVector2DAttribute("v", core::vector2df(5, 7), false); },
     {},
     asMatrix,
     kIdentity},
    {"vector4di as matrix",
     [] { return new CVector4DIAttribute("v", core::vector4di(1, 2, 3, 4), false); },
     {},
     asMatrix,
     kIdentity},
    {"vector3di as matrix", [] { return vector3di(1, 2, 3); }, {}, asMatrix, kIdentity},
    {"vector4d as matrix",
     [] { return new CVector4DAttribute("v", core::vector4df(1, 2, 3, 4), false); },
     {},
     asMatrix,
     "(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 4)"},
    {"rect as vector4di",
     [] { return new CRectAttribute("r", core::rect<int32_t>(1, 2, 30, 40), false); },
     {},
     asVector4DI,
     "(1, 2, 30, 40)"},
    {"rect as text",
     [] { return new CRectAttribute("r", core::rect<int32_t>(1, -2, 30, 40), false); },
     {},
     asString,
     "1, -2, 30, 40"},
    {"quaternion identity as matrix",
     [] { return new CQuaternionAttribute("q", core::quaternion(0, 0, 0, 1), false); },
     {},
     asMatrix,
     kIdentity},
    {"quaternion half turn about z as matrix",
     [] { return new CQuaternionAttribute("q", core::quaternion(0, 0, 1, 0), false); },
     {},
     asMatrix,
     "(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)"},
    {"unnormalised quaternion as matrix",
     [] { return new CQuaternionAttribute("q", core::quaternion(1, 0, 0, 1), false); },
     {},
     asMatrix,
     "(1, 0, 0, 0, 0, -1, 2, 0, 0, -2, -1, 0, 0, 0, 0, 1)"},
    {"matrix as quaternion",
     [] {
         // The quaternion has unit length, 0.04 + 0.16 + 0.16 + 0.64 = 1, so the matrix is a pure
         // rotation and the same four values can be recovered from it.
         core::matrix4 m;
         m.setRotationFromQuaternion(core::quaternion(0.2f, -0.4f, 0.4f, 0.8f));
         // A translation is added to show that it does not disturb the rotation that is read back.
         m.setTranslation(core::vector3df(7, 8, 9));
         return new CMatrixAttribute("m", m, false);
     },
     {},
     asQuaternion,
     "(0.2, -0.4, 0.4, 0.8)"},
    {"matrix as vector3d",
     [] {
         // Reading a matrix as a vector takes its first three elements, here the first row of the
         // identity, and not the translation. The 4, 5, 6 must therefore not appear in the result.
         core::matrix4 m;
         m.setTranslation(core::vector3df(4, 5, 6));
         return new CMatrixAttribute("m", m, false);
     },
     {},
     asVector3D,
     "(1, 0, 0)"},
    {"triangle as plane",
     [] {
         // The edges from the first corner are (1, 0, 0) and (0, 1, 0), whose cross product is the
         // normal (0, 0, 1). The last number is minus the dot product of normal and corner, so a
         // triangle at z = 2 gives -2. Swapping two corners would turn the normal round.
         return new CTriangleAttribute("t", core::triangle3df({0, 0, 2}, {1, 0, 2}, {0, 1, 2}), false);
     },
     {},
     asPlane,
     "(0, 0, 1) -2"},
    {"degenerate triangle as plane",
     [] {
         // Three equal corners have no normal. The result has to stay a zero vector instead of NaN
         // from dividing by a zero length, and negating the zero distance gives the -0 in the
         // expected text.
         return new CTriangleAttribute("t", core::triangle3df({1, 2, 3}, {1, 2, 3}, {1, 2, 3}), false);
     },
     {},
     asPlane,
     "(0, 0, 0) -0"},
    {"box as plane",
     [] {
         // Unlike the triangle, a box is not converted geometrically: its six numbers are taken in
         // order, the first three as the normal and the fourth as the distance, and 5 and 6 are
         // dropped.
         return new CBBoxAttribute("b", core::aabbox3df({1, 2, 3}, {4, 5, 6}), false);
     },
     {},
     asPlane,
     "(1, 2, 3) 4"},
    {"plane as box",
     [] { return new CPlaneAttribute("p", core::plane3df(0, 1, 0, -5), false); },
     {},
     asBBox,
     "(0, 1, 0)(-5, 0, 0)"},
    {"line2d as vector4d",
     [] { return new CLine2dAttribute("l", core::line2df(1, 2, 3, 4), false); },
     {},
     asVector4D,
     "(1, 2, 3, 4)"},
    {"line3d as triangle",
     [] { return new CLine3dAttribute("l", core::line3df(1, 2, 3, 4, 5, 6), false); },
     {},
     asTriangle,
     "(1, 2, 3)(4, 5, 6)(0, 0, 0)"},
    {"plain integer list as rect", [] { return new CNumbersAttribute("n", {3}, false); }, {}, asRect, "(3, 0, 3, 0)"},
    {"empty list as int",
     [] { return new CNumbersAttribute("n", std::initializer_list<float>{}, false); },
     {},
     asInt,
     "0"},
    {"empty list as text",
     [] { return new CNumbersAttribute("n", std::initializer_list<float>{}, false); },
     {},
     asString,
     ""},

    // Colours.
    {"color wide text is hexadecimal", [] { return color(0xFF332211); }, {}, asStringW, "ff112233"},
    {"color narrow text is its floats", [] { return color(0xFF332211); }, {}, asString, "0.0666667, 0.133333, 0.2, 1"},
    {"color as int packs blue high", [] { return color(0xFF332211); }, {}, asInt, describe(int32_t{0x332211FF})},
    {"color as float", [] { return color(0x80332211); }, {}, asFloat, describe(float(0x33221180u))},
    {"color from its text", [] { return color(0); }, setText("ff112233"), asColor, "0xff332211"},
    {"color from wide text", [] { return color(0); }, [](IAttribute& a) { a.setStringW(L"80FFa0c1"); }, asColor,
     "0x80c1a0ff"},
    {"color from a short text", [] { return color(0xFFFFFFFF); }, setText("ff1"), asColor, "0xff000001"},
    {"color from int", [] { return color(0); }, [](IAttribute& a) { a.setInt(0x332211FF); }, asColor, "0xff332211"},
    {"color from float", [] { return color(0); }, [](IAttribute& a) { a.setFloat(16777216.0f * 0x11 + 0x80); }, asColor,
     "0x80110000"},
    {"colorf as color wraps", [] { return colorf(1.5f, 0.5f, 0, 1); }, {}, asColor, "0xff007f7e"},
    {"colorf wide text is its floats", [] { return colorf(1.5f, 0.5f, 0, 1); }, {}, asStringW, "1.5, 0.5, 0, 1"},
    {"colorf from hexadecimal reads numbers", [] { return colorf(1, 1, 1, 1); }, setText("ff112233"), asColorf,
     "(112233, 0, 0, 0)"},
    {"colorf from int", [] { return colorf(0, 0, 0, 0); }, [](IAttribute& a) { a.setInt(0x0000FF80); }, asColorf,
     "(1, 0, 0, 0.501961)"},
    {"vector4di from colorf", [] { return new CVector4DIAttribute("v", {}, false); },
     [](IAttribute& a) { a.setColorf(video::SColorf(1, 0.5f, 0.999f, 2)); }, asVector4DI, "(255, 127, 254, 510)"},
    {"vector4di from color", [] { return new CVector4DIAttribute("v", {}, false); },
     [](IAttribute& a) { a.setColor(video::SColor(0x80332211)); }, asVector4DI, "(17, 34, 51, 128)"},
    {"vector4di as colorf",
     [] { return new CVector4DIAttribute("v", core::vector4di(255, 51, 0, 255), false); },
     {},
     asColorf,
     "(1, 0.2, 0, 1)"},

    // Setters: every typed setter zeroes first and drops what does not fit.
    {"rect from float 2.9", [] { return new CRectAttribute("r", {}, false); }, [](IAttribute& a) { a.setFloat(2.9f); },
     asRect, "(2, 2, 2, 2)"},
    {"vector3d from bool", [] { return vector3d(0, 0, 0); }, [](IAttribute& a) { a.setBool(true); }, asVector3D,
     "(1, 1, 1)"},
    {"vector3d from int", [] { return vector3d(0, 0, 0); }, [](IAttribute& a) { a.setInt(-3); }, asVector3D,
     "(-3, -3, -3)"},
    {"box from triangle", [] { return new CBBoxAttribute("b", {}, false); },
     [](IAttribute& a) {
         // The nine numbers are copied in order until the box's six are full, so the third corner
         // is lost. The result is not the bounding box, which would reach to (7, 8, 9).
         a.setTriangle(core::triangle3df({1, 2, 3}, {4, 5, 6}, {7, 8, 9}));
     },
     asBBox, "(1, 2, 3)(4, 5, 6)"},
    {"matrix from vector2d", [] { return new CMatrixAttribute("m", {}, false); },
     [](IAttribute& a) { a.setVector2D(core::vector2df(5, 6)); }, asMatrix,
     "(5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"},
    {"vector3d from quaternion", [] { return vector3d(9, 9, 9); },
     [](IAttribute& a) { a.setQuaternion(core::quaternion(1, 2, 3, 4)); }, asVector3D, "(1, 2, 3)"},
    {"quaternion from vector2d", [] { return new CQuaternionAttribute("q", {}, false); },
     [](IAttribute& a) { a.setVector2D(core::vector2df(5, 6)); }, asQuaternion, "(5, 6, 0, 0)"},
    {"vector3di from vector3d", [] { return vector3di(9, 9, 9); },
     [](IAttribute& a) { a.setVector3D(core::vector3df(1.9f, -1.9f, 1e10f)); }, asVector3DI, "(1, -1, 2147483647)"},
    {"vector2di from int pair", [] { return new CVector2DIAttribute("v", {}, false); },
     [](IAttribute& a) { a.setIntPair(-1, 8); }, asVector2DI, "(-1, 8)"},
    {"line2d from line2di", [] { return new CLine2dAttribute("l", {}, false); },
     [](IAttribute& a) { a.setLine2dI(core::line2di(1, 2, 3, 4)); }, asLine2d, "(1, 2)(3, 4)"},
    {"line3d ignores line3di", [] { return new CLine3dAttribute("l", core::line3df(1, 1, 1, 2, 2, 2), false); },
     [](IAttribute& a) { a.setLine3dI(core::line3di(5, 5, 5, 6, 6, 6)); }, asLine3d, "(1, 1, 1)(2, 2, 2)"},
    {"plane from vector4d", [] { return new CPlaneAttribute("p", {}, false); },
     [](IAttribute& a) { a.setVector4D(core::vector4df(0, 0, 1, -3)); }, asPlane, "(0, 0, 1) -3"},
    {"vector3d ignores a text list", [] { return vector3d(1, 2, 3); }, [](IAttribute& a) { a.setStringWArray({L"9"}); },
     asVector3D, "(1, 2, 3)"},
};

// Gives the table a suite name of its own. The colour rows show why byte order matters: for red
// 0x11, green 0x22, blue 0x33 and alpha 0xFF, the 32-bit colour is 0xFF332211, the wide text is
// "ff112233" and the integer is 0x332211FF. Mixing up two of these forms swaps channels without
// any error.
class NumberListConversions : public ::testing::TestWithParam<Conversion> {};

// Float channels turn into bytes by multiplying by 255 and cutting off the fraction, with no
// clamping. A red of 1.5 gives 382, of which the low byte 0x7E remains in a 32-bit colour, while
// an integer vector keeps the full value, as with 2 becoming 510. In the other direction an
// integer component of 51 reads as 51 / 255 = 0.2.
TEST_P(NumberListConversions, GiveTheFixedResult) {
    checkConversion(GetParam());
}

// Without a name generator the cases are numbered by their place in the table, so inserting a row
// in the middle shifts the numbers of those behind it. Single values given through setBool, setInt
// or setFloat fill every component of a vector or rectangle, but a colour unpacks the integer or
// float into four channels.
INSTANTIATE_TEST_SUITE_P(Table, NumberListConversions, ::testing::ValuesIn(kNumberConversions));

// Pins the numeric code, the name, the component count and the number kind of each attribute type.
// The codes run from 5 to 20 in the order of the rows, followed by 22 and 23 for the plain lists.
TEST(CNumbersAttribute, TypeCodesNamesAndComponentCounts) {
    struct Case {
        // Held through the common base class, because getComponentCount and isFloat are asked of
        // it. The Ptr releases each attribute when the array goes.
        Ptr<CNumbersAttribute> attribute;
        int code;
        const wchar_t* name;
        uint32_t components;
        // Tells whether the components are stored as floats. For the plain lists it follows from
        // the element type of the initializer list: {1.0f, 2.0f} makes a float list and {1, 2, 3}
        // an integer list. An empty list has no element to decide by, so the table spells out
        // std::initializer_list<float>.
        bool isFloat;
    };
    const Case cases[] = {
        {Ptr<CNumbersAttribute>(new CColorAttribute("a", {}, false)), 5, L"color", 4, true},
        {Ptr<CNumbersAttribute>(new CColorfAttribute("a", {}, false)), 6, L"colorf", 4, true},
        {Ptr<CNumbersAttribute>(new CVector2DAttribute("a", {}, false)), 7, L"vector2d", 2, true},
        {Ptr<CNumbersAttribute>(new CVector3DAttribute("a", {}, false)), 8, L"vector3d", 3, true},
        {Ptr<CNumbersAttribute>(new CVector4DAttribute("a", {}, false)), 9, L"vector4d", 4, true},
        {Ptr<CNumbersAttribute>(new CVector2DIAttribute("a", {}, false)), 10, L"vector2di", 2, false},
        {Ptr<CNumbersAttribute>(new CVector3DIAttribute("a", {}, false)), 11, L"vector3di", 3, false},
        {Ptr<CNumbersAttribute>(new CVector4DIAttribute("a", {}, false)), 12, L"vector4di", 4, false},
        {Ptr<CNumbersAttribute>(new CRectAttribute("a", {}, false)), 13, L"rect", 4, false},
        {Ptr<CNumbersAttribute>(new CMatrixAttribute("a", {}, false)), 14, L"matrix", 16, true},
        {Ptr<CNumbersAttribute>(new CQuaternionAttribute("a", {}, false)), 15, L"quaternion", 4, true},
        {Ptr<CNumbersAttribute>(new CBBoxAttribute("a", {}, false)), 16, L"box3d", 6, true},
        {Ptr<CNumbersAttribute>(new CPlaneAttribute("a", {}, false)), 17, L"plane", 4, true},
        {Ptr<CNumbersAttribute>(new CTriangleAttribute("a", {}, false)), 18, L"triangle", 9, true},
        {Ptr<CNumbersAttribute>(new CLine2dAttribute("a", {}, false)), 19, L"line2d", 4, true},
        {Ptr<CNumbersAttribute>(new CLine3dAttribute("a", {}, false)), 20, L"line3d", 6, true},
        {Ptr<CNumbersAttribute>(new CNumbersAttribute("a", {1.0f, 2.0f}, false)), 22, L"floatlist", 2, true},
        {Ptr<CNumbersAttribute>(new CNumbersAttribute("a", {1, 2, 3}, false)), 23, L"intlist", 3, false},
    };
    for (const Case& c : cases) {
        // The code is added to the message because the loop runs through all rows and a failure
        // would otherwise not say which one it was.
        EXPECT_EQ(c.attribute->getType(), c.code) << c.code;
        EXPECT_STREQ(c.attribute->getTypeName(), c.name);
        EXPECT_EQ(c.attribute->getComponentCount(), c.components) << c.code;
        EXPECT_EQ(c.attribute->isFloat(), c.isFloat) << c.code;
    }
}

TEST(CNumbersAttribute, ListsConvertAndFillFromTheFirstComponent) {
    Ptr<CNumbersAttribute> rect(new CRectAttribute("r", core::rect<int32_t>(1, 2, 3, 4), false));
    EXPECT_EQ(rect->getFloatList(), CNumbersAttribute::FloatList({1, 2, 3, 4}));
    // Values are cut towards zero, giving 9 and -9. The other two components become 0 rather than
    // keeping the earlier 3 and 4.
    rect->setFloatList({9.9f, -9.9f});
    EXPECT_EQ(rect->getIntList(), CNumbersAttribute::IntList({9, -9, 0, 0}));
    // Six values for four components: the last two are ignored and the attribute does not grow.
    rect->setIntList({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(rect->getIntList(), CNumbersAttribute::IntList({1, 2, 3, 4}));

    // The same rules in the opposite direction, with float storage read and filled through
    // integers. Reading cuts 0.5 to 0 and -1.5 to -1 but leaves the stored floats alone.
    Ptr<CNumbersAttribute> line(new CLine2dAttribute("l", core::line2df(0.5f, -1.5f, 2, 3), false));
    EXPECT_EQ(line->getIntList(), CNumbersAttribute::IntList({0, -1, 2, 3}));
    line->setIntList({7});
    EXPECT_EQ(line->getFloatList(), CNumbersAttribute::FloatList({7, 0, 0, 0}));
}

// A colour stored from a 32-bit colour reads back the same colour, whether it came in through
// setColor (channels divided by 255), through the container's byte factor or through its text.
TEST(CColorAttribute, EveryChannelValueRoundTrips) {
    // Covers all 256 values of a channel, since a rounding error may hit only a few of them.
    for (uint32_t value = 0; value < 256; ++value) {
        // The inverted and the XORed channel also run through all 256 values, but in another
        // order, so most mix-ups between channels are noticed. For 0 the arguments are 0, 255, 90
        // and 0.
        const video::SColor expected(value, 255 - value, value ^ 0x5A, value);
        Ptr<IAttribute> attribute(new CColorAttribute("c", {}, false));
        attribute->setColor(expected);
        ASSERT_EQ(attribute->getColor(), expected) << value;

        // The factor is only close to 1 / 255, so a product may land slightly beside the exact
        // fraction. Reading the colour must still give the same byte; if the value fell just below
        // a whole number, plain truncation would return one less.
        const float unit = static_cast<float>(value) * 0.003921569f;
        Ptr<IAttribute> scaled(new CColorAttribute("c", video::SColorf(unit, unit, unit, unit), false));
        ASSERT_EQ(scaled->getColor(), video::SColor(value, value, value, value)) << value;

        Ptr<IAttribute> fromText(new CColorAttribute("c", {}, false));
        // The wide text is the hexadecimal form, two digits for each channel, so small values need
        // their leading zero to keep the later channels in place.
        fromText->setStringW(attribute->getStringW().c_str());
        ASSERT_EQ(fromText->getColor(), expected) << value;
    }
}

TEST(CColorfAttribute, IntegerFormRoundTripsThroughSetInt) {
    // The samples include no bits and all bits set, four different channel bytes, and two values
    // that differ in the top bit. That bit belongs to blue, so a blue of 0x80 makes the integer
    // negative and must survive the sign.
    const int32_t packed[] = {0, -1, 0x332211FF, 0x7F00FF01, static_cast<int32_t>(0x80402010u)};
    for (const int32_t value : packed) {
        Ptr<IAttribute> attribute(new CColorfAttribute("c", {}, false));
        attribute->setInt(value);
        // Each byte is stored as a fraction of 255 and packed again on reading, so equality shows
        // that no channel slipped by one on the way through float.
        EXPECT_EQ(attribute->getInt(), value) << value;
    }
}

TEST(CNumbersAttribute, MatrixTextRoundTripsWithSixDigits) {
    core::matrix4 matrix;
    for (int i = 0; i < 16; ++i) {
        // Yields -7 to 11.75 in steps of 1.25. These are multiples of 0.25, which a float holds
        // exactly, and they need at most four significant digits, so six-digit text loses nothing.
        // A value such as 1.2345678 would not come back unchanged.
        matrix[i] = static_cast<float>(i) * 1.25f - 7.0f;
    }
    Ptr<IAttribute> attribute(new CMatrixAttribute("m", matrix, false));
    // Starts from an empty value, so whatever the comparison finds must have come through the
    // text.
    Ptr<IAttribute> copy(new CMatrixAttribute("m", {}, false));
    copy->setStringW(attribute->getStringW().c_str());
    // Exact comparison is justified by the choice of values; it also proves that all sixteen
    // elements kept their order, as no two of them are equal.
    EXPECT_EQ(copy->getMatrix(), matrix);
}

} // namespace
