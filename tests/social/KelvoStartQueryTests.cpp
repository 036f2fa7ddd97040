#include "social/KelvoStartQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

KelvoStartValues SampleValues() {
    KelvoStartValues values;
    values.languageCode = "SP";
    values.country = "ES";
    values.device = "iPhone3,1";
    values.firmware = "6.1.3";
    values.udid = "02:1A:2B:3C:4D:5E";
    values.gameId = 417;
    values.deviceToken = "0a1b";
    values.userName = "soldier";
    values.password = "secret";
    values.autologin = true;
    return values;
}

TEST(KelvoStartQueryTest, DesIsPinnedByTheClassicVectorAndPadsToWholeBlocks) {
    // Key 133457799BBCDFF1 enciphers 0123456789ABCDEF to 85E813540F0AB405.
    const std::string key("\x13\x34\x57\x79\x9B\xBC\xDF\xF1", 8);
    const auto sealed = KelvoEncryptDes(key, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    ASSERT_TRUE(sealed.has_value());
    ASSERT_EQ(sealed->size(), 16u); // a whole block of padding follows a whole block
    EXPECT_EQ(std::vector<uint8_t>(sealed->begin(), sealed->begin() + 8),
              (std::vector<uint8_t>{0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05}));

    const struct {
        std::size_t length;
        std::size_t sealedBytes;
        std::size_t base64Characters;
    } cases[] = {{0, 8, 12}, {7, 8, 12}, {64, 72, 96}, {65, 72, 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const auto out = KelvoEncryptDes(kKelvoDefaultQueryKey, std::vector<uint8_t>(c.length, 'q'));
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->size(), c.sealedBytes);
        EXPECT_EQ(KelvoEncodeBase64(*out).size(), c.base64Characters);
    }
}

TEST(KelvoStartQueryTest, Base64PadsTheLastGroup) {
    EXPECT_EQ(KelvoEncodeBase64({}), "");
    EXPECT_EQ(KelvoEncodeBase64({0xFB}), "+w==");
    EXPECT_EQ(KelvoEncodeBase64({0xFB, 0xFF}), "+/8=");
    EXPECT_EQ(KelvoEncodeBase64({0xFB, 0xFF, 0xBF}), "+/+/");
}

TEST(KelvoStartQueryTest, EveryValueIsWrittenOnceEncodedInTheServiceKeyOrder) {
    KelvoStartValues values = SampleValues();
    EXPECT_EQ(KelvoQueryText(values), "from=TEST&ver=1.0.0&lg=SP&country=ES&d=iPhone3%2C1&f=6.1.3"
                                      "&udid=02%3A1A%3A2B%3A3C%3A4D%3A5E&PRX=417&device_token=0a1b"
                                      "&username=soldier&pass=secret&remember_me=1");
    // Names that held placeholders or separators rewrote the query; now they arrive as typed.
    const struct {
        const char* name;
        const char* encoded;
    } names[] = {
        {"a&pass=x", "a%26pass%3Dx"}, {"PASSWORD", "PASSWORD"}, {"AUTOLOGIN", "AUTOLOGIN"}, {"Zo\xC3\xAB", "Zo%C3%AB"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        values.userName = n.name;
        values.autologin = false;
        const std::string query = KelvoQueryText(values);
        EXPECT_NE(query.find(std::string("&username=") + n.encoded + "&pass=secret&remember_me=0"), std::string::npos);
        EXPECT_EQ(query.rfind("&remember_me=0"), query.size() - 14);
    }
}

TEST(KelvoStartQueryTest, TheAddressCarriesTheSealedQueryInPlaceOfItsPlaceholder) {
    const KelvoStartValues values = SampleValues();
    const std::string query = KelvoQueryText(values);
    const std::string base64 = KelvoEncodeBase64(*KelvoEncryptDes("other key", Bytes(query)));
    std::string escaped;
    for (char c : base64) {
        escaped += c == '+' ? std::string("%2B") : c == '/' ? std::string("%2F") : c == '=' ? "%3D" : std::string(1, c);
    }
    EXPECT_EQ(KelvoFillStartQuery("https://social.example/kelvo/?data=DATA_DATA&enc=2", values, "other key"),
              "https://social.example/kelvo/?data=" + escaped + "&enc=2");
    // Another key seals another text.
    EXPECT_NE(KelvoFillStartQuery("DATA_DATA", values, kKelvoDefaultQueryKey),
              KelvoFillStartQuery("DATA_DATA", values, "other key"));
    EXPECT_EQ(KelvoFillStartQuery("https://social.example/kelvo/?enc=2", values, "k"),
              "https://social.example/kelvo/?enc=2");
    const std::string twice = KelvoFillStartQuery("DATA_DATA|DATA_DATA", values, "k");
    EXPECT_EQ(twice.find("DATA_DATA"), std::string::npos);
    EXPECT_EQ(twice.substr(0, twice.find('|')), twice.substr(twice.find('|') + 1));
}

TEST(KelvoStartQueryTest, TheDeviceAddressIsSixUpperCaseHexPairs) {
    const std::string address = KelvoDeviceAddress();
    ASSERT_EQ(address.size(), 17u);
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i % 3 == 2) {
            EXPECT_EQ(address[i], ':');
        } else {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(address[i])) ||
                        (address[i] >= 'A' && address[i] <= 'F'))
                << address;
        }
    }
}

} // namespace
