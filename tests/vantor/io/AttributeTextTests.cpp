/*
 * Pins down the text helpers at their edges: characters that don't fit a byte, floats outside the
 * int range, and values that aren't finite.
 */
#include "vantor/io/AttributeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vantor::io;

TEST(AttributeText, NarrowingKeepsLowBytesAndWideningSignExtends) {
    // Only the low byte survives: 0x141 becomes 0x41, which is 'A', -23 becomes 0xE9 and 0x20AC
    // becomes 0xAC.
    const wchar_t wide[] = {L'a', 0x141, static_cast<wchar_t>(-23), 0x20AC, 0};
    EXPECT_EQ(narrowText(wide), vantor::core::stringc("aA\xE9\xAC"));
    EXPECT_EQ(narrowText(static_cast<const wchar_t*>(nullptr)), "");

    const vantor::core::stringw widened = widenText("a\xE9\x80");
    // An ASSERT, because the next lines index into the result.
    ASSERT_EQ(widened.size(), 3u);
    EXPECT_EQ(widened[1], static_cast<wchar_t>(-23));
    EXPECT_EQ(widened[2], static_cast<wchar_t>(-128));
    EXPECT_EQ(narrowText(widened), "a\xE9\x80");
    EXPECT_EQ(widenText(static_cast<const char*>(nullptr)), L"");
}

// 2147483520 is the largest float below 2^31, so it converts exactly, while 2147483648 is one past
// the int maximum and saturates. NaN gives 0.
TEST(AttributeText, FloatToIntegerTruncatesAndSaturates) {
    const struct {
        float value;
        int32_t expected;
    } cases[] = {{2.9f, 2},
                 {-2.9f, -2},
                 {2147483520.0f, 2147483520},
                 {2147483648.0f, 2147483647},
                 {-2147483648.0f, -2147483647 - 1},
                 {-3e9f, -2147483647 - 1},
                 {std::numeric_limits<float>::infinity(), 2147483647},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(truncateToInt(c.value), c.expected) << c.value;
    }
}

TEST(AttributeText, NonFiniteFloatsAreWrittenAsTheLibraryPrintsThem) {
    EXPECT_EQ(formatFloat(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(formatFloat(-std::numeric_limits<float>::infinity()), "-inf");
    // Infinity doesn't survive a round trip: it is written as "inf" but that text reads as 0.
    EXPECT_EQ(parseFloat("inf"), 0.0f);
    EXPECT_EQ(formatFloat(3.4028235e38f), "3.40282e+38");
    EXPECT_EQ(formatInt(-2147483647 - 1), "-2147483648");
}

} // namespace
