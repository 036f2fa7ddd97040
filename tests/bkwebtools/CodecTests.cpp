/*
 * Pins the exact text that the library's encoders write and tests the decoder of its own Base64
 * variant. Fixed vectors tie each format down, while round trips through the tools' writer show
 * that writer and decoder agree. Targets are filled beforehand with known text or marker bytes,
 * which shows how each call treats them: the Base64 and URL encoders append, the form data
 * replaces, and the decoder and the digest stay within their announced size.
 */
#include "bkwebtools/source/Codecs.h"
#include "bkwebtools/source/FormData.h"
#include "bkwebtools/source/WebBase64Alphabet.h"
#include "tools/bkwebtools/WebBase64Writer.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(EncodeBase64, AppendsStandardBase64AndRefusesNothing) {
    struct Case {
        std::string bytes;
        bool result;
        std::string text;
    };
    const Case cases[] = {
        {"abc", true, "YWJj"},
        {"a", true, "YQ=="},
        {"ab", true, "YWI="},
        {"", false, ""},
        {std::string("\xFF\xFE\x00\x01", 4), true, "//4AAQ=="},
    };
    for (const Case& c : cases) {
        // The prefix shows that the text is appended. Empty input returns false and leaves the
        // target at "x:".
        std::string target = "x:";
        EXPECT_EQ(bkwt::EncodeBase64(c.bytes.data(), c.bytes.size(), target), c.result) << c.text;
        EXPECT_EQ(target, "x:" + c.text);
    }
    std::string target;
    EXPECT_FALSE(bkwt::EncodeBase64(nullptr, 3, target));
    EXPECT_TRUE(bkwt::EncodeBase64("abc", 3, target));
    EXPECT_TRUE(bkwt::EncodeBase64("a", 1, target));
    EXPECT_EQ(target, "YWJjYQ==") << "two encodings append one after the other";
}

// The alphabet's first symbols stand for 0, 1, 2 ...: fixed vectors worked out by hand.
TEST(WebBase64, DecodesGroupsLowBitsFirst) {
    // Symbols are picked by their value and not typed, so the vectors hold for whatever order the
    // alphabet has. Standard Base64 puts the first symbol in the high bits, so a standard decoder
    // would give other bytes.
    const char* s = bkwt::kWebBase64Symbols;
    // a=1, b=2, c=3, d=4: 1 + 2*64 + 3*4096 + 4*262144 = 0x10_30_81 -> 81 30 10.
    const std::string four = {s[1], s[2], s[3], s[4]};
    uint8_t out[8] = {};
    ASSERT_EQ(bkwt::DecodeWebBase64(four, out), 3u);
    EXPECT_EQ(out[0], 0x81);
    EXPECT_EQ(out[1], 0x30);
    EXPECT_EQ(out[2], 0x10);
    // A final pair: low eight bits of 63 + 63*64 = 0xFFF -> 0xFF.
    const std::string pair = {s[63], s[63]};
    ASSERT_EQ(bkwt::DecodeWebBase64(pair, out), 1u);
    EXPECT_EQ(out[0], 0xFF);
}

TEST(WebBase64, SizeAndDecodeAgreeForEveryLengthAndPadding) {
    struct Case {
        std::size_t symbols;
        std::size_t bytes;
    };
    // Each symbol carries 6 bits and only whole bytes count: 7 symbols are 42 bits, so 5 bytes. A
    // lone last symbol adds nothing, which is why 5 symbols give 3 bytes just as 4 do.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 5}, {8, 6}};
    for (const Case& c : cases) {
        for (const char* padding : {"", "=", "=="}) {
            const std::string text = std::string(c.symbols, bkwt::kWebBase64Symbols[7]) + padding;
            EXPECT_EQ(bkwt::GetWebBase64DecodedSize(text), c.bytes) << text;
            // The four spare bytes keep the check at index c.bytes inside the vector, even when
            // the size is 0.
            std::vector<uint8_t> out(c.bytes + 4, 0xEE);
            EXPECT_EQ(bkwt::DecodeWebBase64(text, out.data()), c.bytes) << text;
            EXPECT_EQ(out[c.bytes], 0xEE) << text << ": nothing written past the announced size";
        }
    }
    EXPECT_EQ(bkwt::GetWebBase64DecodedSize("===="), 0u);
    EXPECT_EQ(bkwt::DecodeWebBase64("abcd", nullptr), 0u);
}

TEST(WebBase64, WriterTextDecodesBackToTheBytes) {
    // The fixed seed gives the same bytes in every run.
    std::mt19937 random(7);
    // The lengths 1 to 5 cover each remainder of a division by 3, hence each kind of final group.
    for (std::size_t length : {1u, 2u, 3u, 4u, 5u, 64u, 1000u}) {
        std::vector<uint8_t> bytes(length);
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(random());
        }
        for (bool padding : {false, true}) {
            const std::string text = vesk::tools::WriteWebBase64(bytes.data(), bytes.size(), padding);
            // Must hold before decoding, since the output below is sized by length and not by the
            // announced size.
            ASSERT_EQ(bkwt::GetWebBase64DecodedSize(text), length) << text;
            std::vector<uint8_t> out(length);
            ASSERT_EQ(bkwt::DecodeWebBase64(text, out.data()), length);
            EXPECT_EQ(out, bytes) << length << (padding ? " padded" : "");
        }
    }
}

TEST(WebBase64, SymbolOutsideTheAlphabetFailsWithoutWriting) {
    const std::string good = vesk::tools::WriteWebBase64(reinterpret_cast<const uint8_t*>("abcdef"), 6);
    // "+" and "/" belong to standard Base64 but not to this alphabet, and "=" counts as padding
    // only at the end. '\xE9' is negative where char is signed, so it must not be used as a table
    // index unconverted.
    for (const char bad : {'+', '/', '=', ' ', '\0', '\xE9'}) {
        std::string text = good;
        text[3] = bad;
        uint8_t out[8];
        std::memset(out, 0xEE, sizeof(out));
        // Empty text gives 0 as well, so a caller cannot tell the two apart by the result alone.
        EXPECT_EQ(bkwt::DecodeWebBase64(text, out), 0u) << int(bad);
        EXPECT_EQ(out[0], 0xEE);
    }
}

TEST(EscapeUrl, KeepsUnreservedAndWritesUpperCaseHex) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // A blank becomes "%20" and a plus "%2B", so a plus in the result never stands for a blank.
    // Unlike EncodeBase64, the call also returns true for empty text.
    const Case cases[] = {
        {"-._~", "-._~"}, {"AZaz09", "AZaz09"},         {"\xE9", "%E9"},
        {"a b", "a%20b"}, {"a+b&c=d", "a%2Bb%26c%3Dd"}, {std::string("\x00\xFF", 2), "%00%FF"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string target = "k=";
        EXPECT_TRUE(bkwt::EscapeUrl(c.text, target));
        EXPECT_EQ(target, "k=" + c.escaped);
    }
}

TEST(ComputeMd5Hex, WritesThirtyTwoUpperCaseCharactersOnly) {
    char out[40];
    std::memset(out, '#', sizeof(out));
    ASSERT_TRUE(bkwt::ComputeMd5Hex("abc", 3, out));
    // No terminating zero is written, so the length has to be given here.
    EXPECT_EQ(std::string(out, 32), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(out[32], '#') << "the 33rd byte is the caller's";
    // Zero bytes are refused, although MD5 is defined for empty input.
    EXPECT_FALSE(bkwt::ComputeMd5Hex("abc", 0, out));
    EXPECT_FALSE(bkwt::ComputeMd5Hex(nullptr, 3, out));
    EXPECT_FALSE(bkwt::ComputeMd5Hex("abc", 3, nullptr));
}

TEST(BuildFormData, JoinsKeysInOrderAndEncodesEveryPart) {
    struct Case {
        bkwt::ParameterMap parameters;
        std::string text;
    };
    // The map orders the keys, so "b" put in first still comes second. The "&" and "=" between the
    // parts stay bare, while the same characters inside a value are escaped, which keeps the parts
    // separable.
    const Case cases[] = {
        {{{"b", "2"}, {"a", "1"}}, "a=1&b=2"},
        {{}, ""},
        {{{"id", "Abc-1.2_x~"}}, "id=Abc-1.2_x~"},
        {{{"v", "a+b&c=d \xC3\xA9"}}, "v=a%2Bb%26c%3Dd%20%C3%A9"},
        {{{"k y", ""}}, "k%20y="},
    };
    for (const Case& c : cases) {
        // Old content must be gone afterwards, even when there are no parameters.
        std::string text = "stale";
        EXPECT_TRUE(bkwt::BuildFormData(c.parameters, text));
        EXPECT_EQ(text, c.text);
    }
}

} // namespace
