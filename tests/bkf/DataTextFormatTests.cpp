/*
 * Pins down formatting whose format string comes from data and so may not match the arguments.
 * Each function fills just the fields that suit the values it was given, taking them in order, and
 * copies other fields through as text, so a mismatched format cannot read a missing argument or
 * write through %n. A doubled percent sign becomes a single one even when no field is filled.
 */
#include "bkf/DataTextFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// A skipped field uses up no value: in "%d %s %d" the 2 goes to the last field. Fields left over
// when the values run out stay as text. For %u, negatives that fit in 32 bits wrap there, so -1
// gives 4294967295, while -5000000000 wraps at 64 bits to 2^64 - 5000000000. A width of 100 is
// refused.
TEST(DataTextFormat, FillsOnlyWholeNumberFieldsAndPrintsEverythingElseAsItStands) {
    const struct {
        const char* text;
        std::initializer_list<int64_t> values;
        const char* expected;
    } cases[] = {
        {"Shield %d%%", {25}, "Shield 25%"},
        {"%i and %u", {-3, 7}, "-3 and 7"},
        {"%u|%u|%u", {-1, INT32_MIN, 4294967295}, "4294967295|2147483648|4294967295"},
        {"%u", {-5000000000}, "18446744068709551616"},
        {"[%5d|%-4d|%03d|%+d|%.3d]", {42, 7, 5, 9, 1}, "[   42|7   |005|+9|001]"},
        {"%ld %lld %hd", {1, 2, 3}, "1 2 3"},
        {"%s%n", {}, "%s%n"},
        {"%s%n", {5}, "%s%n"},
        {"%d %s %d", {1, 2}, "1 %s 2"},
        {"%p %x %f %c %*d", {1}, "%p %x %f %c %*d"},
        {"%d and %d", {1}, "1 and %d"},
        {"%100d", {1}, "%100d"},
        {"100%", {}, "100%"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bkf::FormatDataText(c.text, c.values), c.expected) << c.text;
    }
}


// For a field it fills, the formatter prints what the C library prints for that format and value.
std::string Printf(const char* format, double value) {
    // The longest pinned result is "%99.99f" of 3.4e38, with 39 digits, a point and 99 decimals,
    // 139 characters in all, so nothing is cut here.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Width and precision are accepted up to 99, as the last pinned case shows, while 100 in either
// place leaves the field unfilled. One value fills one field, so a second %f stays, and so do %Lf
// and a lone percent sign at the end.
TEST(DataTextFormat, FillsOneFractionalFieldAsTheCLibraryDoes) {
    const struct {
        const char* text;
        double value;
    } pinned[] = {
        {"%.2f", static_cast<double>(1.005f)}, {"%f", 0.5}, {"%g", 1e-5}, {"%e", -12345.678},
        {"%+08.3f", 3.14159},                  {"%-9g|", 2.5}, {"%#.0f", 7.0}, {"% .1e", 0.0},
        {"%lf", 1.25},                         {"%99.99f", 3.4e38},
    };
    for (const auto& c : pinned) {
        EXPECT_EQ(bkf::FormatDataTextNumber(c.text, c.value), Printf(c.text, c.value)) << c.text;
    }
    const struct {
        const char* text;
        const char* expected;
    } fixed[] = {
        {"%.1f%%", "2.5%"},
        {"%f and %f", "2.500000 and %f"},
        {"%d %s %n %p %E", "%d %s %n %p %E"},
        {"%100f", "%100f"},
        {"%.100f", "%.100f"},
        {"%Lf %", "%Lf %"},
    };
    for (const auto& c : fixed) {
        EXPECT_EQ(bkf::FormatDataTextNumber(c.text, 2.5), c.expected) << c.text;
    }
}

// The minus flag, a width and a precision work as in C: "%-5s" pads "abc" to "abc  " and "%.2s"
// cuts it to "ab". Fields with the flags 0, # or + are left alone.
TEST(DataTextFormat, FillsOneTextFieldWithWidthAndPrecision) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%s and %s", "abc and %s"},
        {"[%5s|%-5s]", "[  abc|%-5s]"},
        {"[%-5s]", "[abc  ]"},
        {"[%.2s]", "[ab]"},
        {"%ls!", "abc!"},
        {"%0s %#s %+s", "%0s %#s %+s"},
        {"%d %n %x 100%%", "%d %n %x 100%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bkf::FormatDataTextString(c.text, "abc"), c.expected) << c.text;
    }
    // The result grows with the text; 300 characters come through uncut.
    EXPECT_EQ(bkf::FormatDataTextString("<%s>", std::string(300, 'x')), "<" + std::string(300, 'x') + ">");
}

// A text then a number: the number goes only to a whole-number field after the text's field.
TEST(DataTextFormat, FillsATextThenANumber) {
    // In "%d %s %d" the first field stays because no text has been placed before it. In "%s %s %d"
    // the spare text field is passed over and the number still finds its place.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%s holds: %d s", "Red holds: 7 s"},
        {"%d %s %d", "%d Red 7"},
        {"%s %03i%%", "Red 007%"},
        {"%s %s %d", "Red %s 7"},
        {"%s %n %d %d", "Red %n 7 %d"},
        {"%s", "Red"},
        {"no fields", "no fields"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bkf::FormatDataTextString(c.text, "Red", 7), c.expected) << c.text;
    }
}

// Two texts fill the first two text fields in order; a third stays as it stands.
TEST(DataTextFormat, FillsTwoTexts) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%s leads %s", "Ann leads Cup"},
        {"%-4s|%s|%s", "Ann |Cup|%s"},
        {"%d %s %n", "%d Ann %n"},
        {"none", "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bkf::FormatDataTextString(c.text, "Ann", "Cup"), c.expected) << c.text;
    }
}

} // namespace
