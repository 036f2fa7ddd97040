#include "vantor/core/iterateUTF8String.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::core::iterateUTF8String;

// Each text is decoded once from its start: the code point and how far the pointer moved.
TEST(IterateUTF8String, TheLeadByteDecidesTheStepAndTheBitsTaken) {
    struct Case {
        std::string text;
        uint32_t codePoint;
        std::ptrdiff_t step;
    };
    const Case cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xA9", 0, 1},                 // a continuation byte alone
        {"\xF8\x88\x80\x80\x80", 0, 1}, // 11111xxx
        {"\xC0\x80", 0, 2},             // overlong forms come back as built
        {"\xED\xA0\x80", 0xD800, 3},    // so do surrogates
        {"\xC3\x41", (0x03u << 6) | 0x01u, 2}, // continuation bytes are not tested
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const char* start = c.text.c_str();
        const char* at = start;
        EXPECT_EQ(iterateUTF8String(at), c.codePoint);
        EXPECT_EQ(at - start, c.step);
    }
}

TEST(IterateUTF8String, TheTerminatorGivesZeroAndACutSequenceStopsAtIt) {
    const char empty[] = "";
    const char* at = empty;
    EXPECT_EQ(iterateUTF8String(at), 0u);
    EXPECT_EQ(at, empty + 1);

    for (const char* cut : {"\xE2", "\xE2\x82", "\xF0\x9F\x98", "\xC3"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(cut)));
        const char* pointer = cut;
        iterateUTF8String(pointer);
        EXPECT_EQ(*pointer, '\0') << "stops on the terminating zero";
        EXPECT_EQ(pointer, cut + std::char_traits<char>::length(cut));
    }
}

TEST(IterateUTF8String, ATextIsWalkedOneCharacterACall) {
    const char* text = "a\xC3\xA9\xE2\x82\xAC";
    std::u32string decoded;
    while (*text != '\0') {
        decoded.push_back(iterateUTF8String(text));
    }
    EXPECT_EQ(decoded, std::u32string(U"a\u00E9\u20AC"));
}

} // namespace
