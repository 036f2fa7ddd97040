// The attribute texts of state-tree files: numbers, vectors and index lists are read whole or refused.
#include "Anim/StateTreeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::core::vector2df;
using vantor::core::vector3df;

TEST(StateTreeTextTest, NumbersAreReadWholeOrRefused) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Blanks around a number and a leading plus are accepted, but the whole text must be used up:
    // 12abc fails although it starts with 12. 99999999999 fails because an int32_t ends at
    // 2147483647.
    const Case ints[] = {{"12", true, 12},      {" -7 ", true, -7},        {"+3", true, 3},
                         {"1.5", false, 0},     {"12abc", false, 0},       {"x", false, 0},
                         {"", false, 0},        {"99999999999", false, 0}, {"+-1", false, 0}};
    for (const Case& c : ints) {
        int32_t value = -1;
        EXPECT_EQ(StateTreeText::ParseInt(c.text, value), c.ok) << c.text;
        // After a refusal the content of value is not checked, so these cases promise nothing
        // about it.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    float value = 0.0f;
    EXPECT_TRUE(StateTreeText::ParseFloat(" 2.5e1", value));
    EXPECT_FLOAT_EQ(value, 25.0f);
    EXPECT_TRUE(StateTreeText::ParseFloat("-0.25", value));
    EXPECT_FLOAT_EQ(value, -0.25f);
    // A general float parser may take some of these: inf, nan, hexadecimal 0x10, and 1e99, which
    // is beyond the range of a float.
    for (const char* bad : {"", "1.5.2", "inf", "nan", "1e99", "0x10", ","}) {
        EXPECT_FALSE(StateTreeText::ParseFloat(bad, value)) << bad;
    }
}

TEST(StateTreeTextTest, VectorsNeedTheirCommasAndNumbers) {
    vector2df v2;
    EXPECT_TRUE(StateTreeText::ParseVector2("1.5, -2", v2));
    EXPECT_EQ(v2, vector2df(1.5f, -2.0f));
    // Blanks inside a piece are taken out; pieces past the second are not read.
    EXPECT_TRUE(StateTreeText::ParseVector2(" 1 0 ,2,junk", v2));
    // The first piece " 1 0 " becomes 10 and the second is 2; junk stands after the second comma
    // and cannot spoil the result.
    EXPECT_EQ(v2, vector2df(10.0f, 2.0f));
    for (const char* bad : {"1,x", "2", "", "1,", ",1", "1;2"}) {
        EXPECT_FALSE(StateTreeText::ParseVector2(bad, v2)) << bad;
    }
    vector3df v3;
    EXPECT_TRUE(StateTreeText::ParseVector3("0, 1 ,-1", v3));
    EXPECT_EQ(v3, vector3df(0.0f, 1.0f, -1.0f));
    // An empty middle piece is refused here, whereas ParseIndices passes over repeated separators.
    for (const char* bad : {"1,2", "2", "1,2,z", "1,,3"}) {
        EXPECT_FALSE(StateTreeText::ParseVector3(bad, v3)) << bad;
    }
}

TEST(StateTreeTextTest, IndexListsSplitAtBlanksCommasAndSemicolons) {
    int32_t out[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(StateTreeText::ParseIndices("1; 2 , 3", out, 3));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 3);
    // Reals are truncated; missing pieces give 0.
    ASSERT_TRUE(StateTreeText::ParseIndices(";;4.9,,", out, 4));
    // Leading separators give no empty pieces, so 4.9 is the first piece and becomes 4. The zeros
    // are really written: out[1] held 2 and out[3] held -1 before the call.
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[3], 0);
    for (const char* bad : {"1 x 3", "1 2 1e20", "1 2 nan"}) {
        EXPECT_FALSE(StateTreeText::ParseIndices(bad, out, 3)) << bad;
    }
    // A piece past those asked for is not read.
    EXPECT_TRUE(StateTreeText::ParseIndices("1 2 3 x", out, 3));
}

} // namespace
