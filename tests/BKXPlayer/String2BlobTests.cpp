/*
 * Checks that String2Blob writes bytes as six-bit characters of a 64-character alphabet: exact
 * results for small inputs, a round trip through DecodeBlob, and a change of alphabet through
 * ServerConfigStore. The store is one shared instance, so it is cleared after every test; a
 * replaced alphabet would otherwise carry over.
 */
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "tests/support/BlobDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

class String2BlobTest : public ::testing::Test {
protected:
    void TearDown() override { ServerConfigStore::Instance().Clear(); }
};

TEST_F(String2BlobTest, LengthsAndTheClosingCharacter) {
    struct LengthCase {
        std::string input;
        std::string packed;
    };
    // Bits left over from one byte fill the low end of the next character. 0xFF 0x00 gives 63,
    // then the remaining 11 below four zero bits (3), then the last four zero bits (0). Three
    // bytes fill four characters exactly and get a closing fifth.
    const std::string_view a = kDefaultBlobAlphabet;
    // Bits leave each byte from its lowest upwards: 0x41 = 01000001 gives 000001 (1), then 01 (1).
    const LengthCase cases[] = {
        {"", ""},
        {"A", {a[1], a[1]}},
        {std::string("\xff\x00", 2), {a[63], a[3], a[0]}},
        {std::string("\x00\x00\x00", 3), {a[0], a[0], a[0], a[0], a[0]}},
        // 0x61 0x62 0x63: 100001 | (01 + 0010 from 0x62) ...
        {"abc", {a[0x21], a[0x09], a[0x36], a[0x18], a[0]}},
    };
    for (const LengthCase& c : cases) {
        EXPECT_EQ(String2Blob(c.input), c.packed) << c.input.size() << " bytes";
    }
}

TEST_F(String2BlobTest, RandomInputsRoundTripThroughTheStandInsDecoder) {
    std::mt19937 random(275);
    for (const size_t length : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{6}, size_t{255},
                                size_t{1000}, size_t{4095}, size_t{4096}}) {
        std::vector<uint8_t> input(length);
        for (uint8_t& byte : input) {
            byte = static_cast<uint8_t>(random());
        }
        // Four bytes give (32 + 5) / 6 = 6 characters; three give 29 / 6 = 4, and one more to
        // close.
        const std::string packed = String2Blob(input.data(), input.size());
        // Six bits a character, rounded up, and the closing character after a multiple of 3 bytes.
        EXPECT_EQ(packed.size(), (length * 8 + 5) / 6 + (length % 3 == 0 ? 1 : 0)) << length;
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(vesk::testing::DecodeBlob(packed, CurrentBlobAlphabet(), decoded)) << length;
        EXPECT_EQ(decoded, input) << length << " bytes";
    }
}

TEST_F(String2BlobTest, TheBundleMayReplaceTheAlphabetWithAValidOne) {
    ServerConfigStore& store = ServerConfigStore::Instance();
    std::string reversed(kDefaultBlobAlphabet.rbegin(), kDefaultBlobAlphabet.rend());
    store.SetBundleSetting(kBlobAlphabetSetting, reversed);
    EXPECT_EQ(CurrentBlobAlphabet(), reversed);
    // Index 1 of the reversed alphabet is index 62 of the default one.
    EXPECT_EQ(String2Blob("A"), "--");

    const std::string invalid[] = {
        reversed.substr(1),                   // 63 characters
        "0" + reversed.substr(1, 62) + "0",   // a repeat
        reversed.substr(0, 63) + "+",         // needs escaping in a query
    };
    // An alphabet that fails a check is dropped whole and the default is used.
    for (const std::string& alphabet : invalid) {
        store.SetBundleSetting(kBlobAlphabetSetting, alphabet);
        EXPECT_EQ(CurrentBlobAlphabet(), kDefaultBlobAlphabet) << alphabet;
    }
}

} // namespace
