/*
 * Pins down the project's own printf-style formatter and two small text helpers by comparing exact
 * output. Thin variadic wrappers turn test arguments into the va_list that the formatters take.
 * Vsnprintf and Sprintf_s return the full length even when the buffer cuts the text, while
 * Vsnprintf_s returns the length kept. Several results differ on purpose from the C library's, so
 * its behaviour is no guide when a case fails.
 */
#include "bkf/Format.h"
#include "bkf/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

int Format(char* buffer, std::size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = bkf::Vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

// The text a format gives in a roomy buffer; the returned length must match it.
#define EXPECT_FORMAT(expected, ...)                                                                                   \
    do {                                                                                                               \
        char buffer[256];                                                                                              \
        const int length = Format(buffer, sizeof buffer, __VA_ARGS__);                                                 \
        EXPECT_STREQ(buffer, expected);                                                                                \
        EXPECT_EQ(length, static_cast<int>(std::string(expected).size()));                                             \
    } while (false)

TEST(Format, Integers) {
    EXPECT_FORMAT("12345", "%d", 12345);
    EXPECT_FORMAT("-42", "%i", -42);
    EXPECT_FORMAT("7   |", "%-4d|", 7);
    // The sign counts toward the width of 4 and stands before the zeros.
    EXPECT_FORMAT("-007", "%04d", -7);
    EXPECT_FORMAT("+5", "%+d", 5);
    EXPECT_FORMAT(" 5", "% d", 5);
    // The precision gives five digits, and the width then pads them to 7 with blanks.
    EXPECT_FORMAT("  00042", "%7.5d", 42);
    EXPECT_FORMAT("   42", "%05.2d", 42); // a precision overrides the zero flag
    EXPECT_FORMAT("", "%.0d", 0);
    EXPECT_FORMAT("4294967295", "%u", 0xFFFFFFFFu);
    EXPECT_FORMAT("17", "%o", 15);
    EXPECT_FORMAT("ff FF", "%x %X", 255, 255);
    EXPECT_FORMAT("   ab", "%*x", 5, 0xab);
    // A negative width from an argument means left alignment with its absolute value.
    EXPECT_FORMAT("ab   |", "%*x|", -5, 0xab);
    // Has no positive counterpart in int, so plain negation would overflow.
    EXPECT_FORMAT("-2147483648", "%d", INT_MIN);
    EXPECT_FORMAT("A", "%5c", 'A'); // a character ignores the width
    EXPECT_FORMAT("100%", "%d%%", 100);
}

TEST(Format, LengthModifiersReadArgumentsOfTheirWidth) {
    // The argument arrives as an int and is cut to its length first: 65535 becomes -1 as a short.
    EXPECT_FORMAT("-1", "%hd", 65535);
    EXPECT_FORMAT("65535", "%hu", -1);
    EXPECT_FORMAT("-1", "%hhd", 255);
    EXPECT_FORMAT("-9000000000", "%ld", -9000000000L);
    EXPECT_FORMAT("18446744073709551615", "%llu", ULLONG_MAX);
    EXPECT_FORMAT("9223372036854775807", "%lld", LLONG_MAX);
    EXPECT_FORMAT("-9223372036854775808", "%lld", LLONG_MIN);
    EXPECT_FORMAT("1000000000000", "%zu", static_cast<std::size_t>(1000000000000ull));
    EXPECT_FORMAT("-5000000000", "%jd", static_cast<intmax_t>(-5000000000ll));
    EXPECT_FORMAT("-6000000000", "%td", static_cast<ptrdiff_t>(-6000000000ll));
    EXPECT_FORMAT("1777777777777777777777", "%llo", ULLONG_MAX);
    // Arguments after a 64-bit one stay in step.
    EXPECT_FORMAT("4294967296 7", "%llu %d", 4294967296ull, 7);
}

TEST(Format, PointersPrintAllTheirBits) {
    // Wider than 32 bits, so a pointer cut to an int would lose its upper digits. There is no "0x"
    // in front.
    EXPECT_FORMAT("123456789abc", "%p", reinterpret_cast<void*>(uintptr_t{0x123456789abc}));
    EXPECT_FORMAT("0", "%p", static_cast<void*>(nullptr));
}

TEST(Format, Strings) {
    EXPECT_FORMAT("<NULL>", "%s", static_cast<const char*>(nullptr));
    EXPECT_FORMAT("abc", "%.3s", "abcdef");
    EXPECT_FORMAT("   hi|hi   |", "%5s|%-5s|", "hi", "hi");
    // The precision is itself an argument and is taken before the string.
    EXPECT_FORMAT("ab", "%.*s", 2, "abc");
}

TEST(Format, FloatingPointIsFixedPointWithRoundingHalfUp) {
    EXPECT_FORMAT(" 3.14", "%5.2f", 3.14159);
    // Halves go up, where the C library's usual rounding to even gives 2.
    EXPECT_FORMAT("3", "%.0f", 2.5);
    // The rounding carries through the decimals into the integer part.
    EXPECT_FORMAT("1.00", "%.2f", 0.999);
    EXPECT_FORMAT("-1.500000", "%f", -1.5);
    EXPECT_FORMAT("-0.250", "%.3f", -0.25);
    EXPECT_FORMAT("+2.0", "%+.1f", 2.0);
    EXPECT_FORMAT("-02.5", "%05.1f", -2.5);
    EXPECT_FORMAT("0.123456789", "%.12f", 0.123456789); // at most 9 decimals
    // The exponent forms also print as fixed point.
    EXPECT_FORMAT("1.50 1.50 1.50", "%.2e %.2g %.2G", 1.5, 1.5, 1.5);
    EXPECT_FORMAT("10000000000.0", "%.1f", 1e10); // beyond 32 bits the integer part stays exact
    EXPECT_FORMAT("2.50", "%.2Lf", 2.5L);
    EXPECT_FORMAT("inf -inf nan", "%f %f %f", HUGE_VAL, -HUGE_VAL, NAN);
}

TEST(Format, SpecialConversions) {
    int written = 1234;
    // The pointer is still taken from the arguments; otherwise "%d" would print it instead of the
    // 7.
    EXPECT_FORMAT("ab7", "ab%n%d", &written, 7);
    EXPECT_EQ(written, 1234);          // "%n" stores nothing
    EXPECT_FORMAT("xy", "x%wzy");      // "w" skips the next character
    EXPECT_FORMAT("ab3", "a%qb%d", 3); // unknown conversions print nothing and take no argument
    EXPECT_FORMAT("end", "end%");
}

TEST(Format, OutputIsBoundedAndAlwaysTerminated) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The return value is the 5 characters needed, not the 3 that fit. A result of at least the
    // buffer size therefore means the text was cut.
    EXPECT_EQ(Format(buffer, sizeof buffer, "%d", 12345), 5);
    EXPECT_STREQ(buffer, "123");

    char one[1] = {'x'};
    EXPECT_EQ(Format(one, 1, "abc"), 3);
    EXPECT_EQ(one[0], '\0');

    // With no buffer and size 0 the call just measures: "count-42" has 8 characters.
    EXPECT_EQ(Format(nullptr, 0, "%s-%d", "count", 42), 8);

    char untouched[2] = {'x', 'x'};
    EXPECT_EQ(Format(untouched, 0, "abc"), 3);
    EXPECT_EQ(untouched[0], 'x');
}

// Same wrapper as above, with the extra limit on the characters kept.
int FormatCut(char* buffer, std::size_t size, std::size_t maxLength, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = bkf::Vsnprintf_s(buffer, size, maxLength, format, arguments);
    va_end(arguments);
    return length;
}

TEST(Format, CutFormattingKeepsAtMostTheMaximumLength) {
    char buffer[16];
    EXPECT_EQ(FormatCut(buffer, sizeof buffer, 4, "%s", "abcdefgh"), 4);
    EXPECT_STREQ(buffer, "abcd");
    // The smaller limit wins: a buffer of 6 holds 5 characters and the terminator, although 10 are
    // allowed.
    EXPECT_EQ(FormatCut(buffer, 6, 10, "%s", "abcdefgh"), 5);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(FormatCut(buffer, sizeof buffer, 10, "%d", 12), 2);
}

TEST(Format, FixedArrayFormattingUsesTheArraySize) {
    char name[8];
    // The size comes from the array type, here 8. "bkf::AET#100" needs 12, so 7 characters and the
    // terminator are stored.
    EXPECT_EQ(bkf::Sprintf_s(name, "%s#%d", "bkf::AET", 100), 12);
    EXPECT_STREQ(name, "bkf::AE");
}

TEST(Text, BoundedCopyRespectsItsSize) {
    char destination[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    bkf::Strcpy_s(destination, 4, "abcdef");
    EXPECT_STREQ(destination, "abc");
    // The size passed is 4 although the array has 6, so nothing behind the terminator may be
    // touched.
    EXPECT_EQ(destination[4], 'x');
    bkf::Strcpy_s(destination, sizeof destination, "ab");
    EXPECT_STREQ(destination, "ab");
    // With size 0 not even a terminator is written; the earlier text stays.
    bkf::Strcpy_s(destination, 0, "zz");
    EXPECT_STREQ(destination, "ab");
}

TEST(Text, CaseInsensitiveComparison) {
    // The answer is -1, 0 or 1, not the difference of the characters.
    EXPECT_EQ(bkf::Stricmp("abc", "ABD"), -1);
    EXPECT_EQ(bkf::Stricmp("Hello", "hELLO"), 0);
    EXPECT_EQ(bkf::Stricmp("abc", "ab"), 1);
    EXPECT_EQ(bkf::Stricmp("", "a"), -1);
    EXPECT_EQ(bkf::Stricmp("[", "a"), 1); // 'a' becomes 'A', below '['
}

} // namespace
