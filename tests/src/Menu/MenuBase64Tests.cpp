// Base64 decoding of menu data, checked against fixed vectors and OpenSSL's decoder.
#include "Menu/CMenuManager.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs the menu decoder on fixed texts and on random data encoded by OpenSSL. Both tests go
// through one helper, which turns the decoder's raw buffer and length into a value they can
// compare. Failure shows as a null buffer with length -1, while an empty text succeeds with length
// 0.
struct Decoded {
    bool ok;
    std::string bytes;
    int length;
};

Decoded Decode(const char* text, int length) {
    uint8_t* out = new uint8_t[4]; // a buffer already there is freed
    // No case expects 99, so a length the decoder leaves unset fails the comparison.
    int outLength = 99;
    CMenuManager::Base64Decode(text, length, out, outLength);
    Decoded decoded{out != nullptr, {}, outLength};
    if (out != nullptr) {
        // At least one byte is read, so an empty text must still yield a buffer, whose single byte
        // is expected to be zero.
        decoded.bytes.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(std::max(outLength, 1)));
    }
    delete[] out;
    return decoded;
}

TEST(MenuBase64Test, FixedTextsDecodeOrFail) {
    struct Case {
        const char* text;
        bool ok;
        std::string bytes;
        int length;
    };
    const Case cases[] = {
        {"TWFu", true, "Man", 3},
        {"TWE=", true, "Ma", 2},
        {"TQ==", true, "M", 1},
        {"", true, std::string(1, '\0'), 0},
        {"/+9A", true, "\xFF\xEF\x40", 3},
        {"T", false, "", -1},
        {"TWFuT", false, "", -1},
        {"TW=u", false, "", -1},
        {"=QQQ", false, "", -1},
        {"T===", false, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Decoded decoded = Decode(c.text, static_cast<int>(std::char_traits<char>::length(c.text)));
        EXPECT_EQ(decoded.ok, c.ok);
        EXPECT_EQ(decoded.length, c.length);
        if (c.ok) {
            EXPECT_EQ(decoded.bytes, c.bytes);
        }
    }
    // The length claims four characters, so the null pointer itself has to be rejected.
    const Decoded null = Decode(nullptr, 4);
    EXPECT_FALSE(null.ok);
    EXPECT_EQ(null.length, -1);
}

TEST(MenuBase64Test, RandomTextsMatchOpenSsl) {
    // The fixed seed repeats the same data on every run.
    std::mt19937 random(184);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> data(random() % 40);
        for (uint8_t& byte : data) {
            byte = static_cast<uint8_t>(random());
        }
        // The extra character holds the terminator EVP_EncodeBlock writes but does not count: 5
        // bytes need 8 characters plus 1, and the resize drops it.
        std::string text(4 * ((data.size() + 2) / 3) + 1, '\0');
        const int textLength = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(),
                                               static_cast<int>(data.size()));
        text.resize(static_cast<size_t>(textLength));
        std::vector<unsigned char> expected(text.size() + 3);
        const int expectedLength = EVP_DecodeBlock(expected.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                                   textLength);
        ASSERT_GE(expectedLength, 0);

        const Decoded decoded = Decode(text.c_str(), textLength);
        ASSERT_TRUE(decoded.ok) << text;
        // For 5 bytes OpenSSL's decoder returns 6, so the length is checked against the source
        // data.
        ASSERT_EQ(decoded.length, static_cast<int>(data.size()));
        // OpenSSL's length counts the padding's zero bytes too.
        EXPECT_EQ(decoded.bytes.substr(0, data.size()),
                  std::string(reinterpret_cast<const char*>(expected.data()), data.size()));
    }
}

} // namespace
