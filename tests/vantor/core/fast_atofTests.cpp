#include "vantor/core/fast_atof.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using vantor::core::fast_atof_move;

struct Case {
    const char* text;
    float value;
    int consumed; // characters read
};

class FastAtofCases : public ::testing::TestWithParam<Case> {};

TEST_P(FastAtofCases, ReadsTheNumberAndStopsAfterIt) {
    const Case& c = GetParam();
    float value = -12345.0f;
    const char* end = fast_atof_move(c.text, value);
    EXPECT_FLOAT_EQ(value, c.value) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, FastAtofCases,
    ::testing::Values(Case{"1.5e3", 1500.0f, 5}, Case{"-0.25", -0.25f, 5}, Case{"+1", 0.0f, 0}, Case{"42", 42.0f, 2},
                      Case{"12abc", 12.0f, 2}, Case{"", 0.0f, 0}, Case{"1.", 1.0f, 2}, Case{".5", 0.5f, 2},
                      Case{"-", 0.0f, 1},
                      // An exponent after a mantissa without a point, as "%g" writes large and small values.
                      Case{"1e3", 1000.0f, 3}, Case{"1e+06", 1.0e6f, 5}, Case{"2e-05", 2.0e-5f, 5},
                      Case{"1.5e+06", 1.5e6f, 7}, Case{"-1.25e-07", -1.25e-7f, 9},
                      // No exponent: uppercase, or no digits after the sign.
                      Case{"1.5E3", 1.5f, 3}, Case{"1e", 1.0f, 1}, Case{"2.5e-", 2.5f, 3}, Case{"3e+x", 3.0f, 1},
                      // More fraction digits than a float holds are read and do not disturb the value.
                      Case{"0.1234567890123456789", 0.123456789f, 21}, Case{"1.00000000000000000001", 1.0f, 22},
                      // Integers beyond 32 bits keep their magnitude.
                      Case{"4294967296", 4294967296.0f, 10}, Case{"123456789012345678901234", 1.2345679e23f, 24}));

TEST(FastAtof, ValuesBeyondTheFloatRangeAreInfiniteAndZeroStaysZero) {
    float value = 0.0f;
    fast_atof_move("1e99999", value);
    EXPECT_EQ(value, std::numeric_limits<float>::infinity());
    fast_atof_move("-1e39", value);
    EXPECT_EQ(value, -std::numeric_limits<float>::infinity());
    fast_atof_move("0e99999", value);
    EXPECT_EQ(value, 0.0f);
    fast_atof_move("1e-99999", value);
    EXPECT_EQ(value, 0.0f);
}

// The engine writes floats with "%g" (six significant digits); each such text must read back to the
// value the C library reads from it.
TEST(FastAtof, EveryGeneralFormatTextReadsBackAsTheLibraryReadsIt) {
    int checked = 0;
    for (int exponent = -30; exponent <= 30; ++exponent) {
        for (int step = 1; step < 1000; step += 7) {
            for (const float sign : {1.0f, -1.0f}) {
                const float original = sign * static_cast<float>(step * 1.000123 * std::pow(10.0, exponent));
                char text[64];
                std::snprintf(text, sizeof(text), "%g", static_cast<double>(original));
                float value = 0.0f;
                const char* end = fast_atof_move(text, value);
                ASSERT_EQ(*end, '\0') << text;
                ASSERT_EQ(value, std::strtof(text, nullptr)) << text;
                char again[64];
                std::snprintf(again, sizeof(again), "%g", static_cast<double>(value));
                ASSERT_STREQ(again, text);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
