/*
 * Checks the sealed query that opens the service's start page. The values become one
 * percent-encoded text, which is enciphered with DES, written as Base64, escaped for an address
 * and put where DATA_DATA stood. The tests pin each of these steps alone with fixed results, then
 * run the whole chain and undo it with OpenSSL's own DES, so that an error shared by the code's
 * own steps can't hide.
 */
#include "social/KelvoStartQuery.h"

#include "bkf/DebugOutput.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A key of the start query for these tests; the bundle gives the game its own.
constexpr const char* kTestQueryKey = "ZqTest==";


std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// What the service does with the address: the data parameter, unescaped, from Base64, deciphered with
// OpenSSL's own DES-ECB (legacy provider, in a library context of its own), padding removed.
std::string OpenSealedQuery(const std::string& address, const std::string& keyText) {
    // The address must hold a data parameter; the 5 steps over the name and its equals sign. When
    // no ampersand follows, the count becomes larger than the rest and substr takes everything to
    // the end.
    const std::size_t start = address.find("data=") + 5;
    const std::string escaped = address.substr(start, address.find('&', start) - start);
    std::string base64;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        // For %2B the two digits read as 43, a plus sign; i then skips them and the loop steps
        // past the last one. The bound makes sure both digits are there.
        if (escaped[i] == '%' && i + 2 < escaped.size()) {
            base64 += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            base64 += escaped[i];
        }
    }
    std::vector<uint8_t> sealed(base64.size());
    const int decoded = EVP_DecodeBlock(sealed.data(), reinterpret_cast<const uint8_t*>(base64.data()),
                                        static_cast<int>(base64.size()));
    if (decoded < 0) {
        return "(not base64)";
    }
    // EVP_DecodeBlock counts padding as decoded zero bytes. For +w== it returns 3, and taking off
    // the two padding signs leaves the one real byte.
    sealed.resize(static_cast<std::size_t>(decoded) - std::count(base64.begin(), base64.end(), '='));
    // Loading the legacy provider into a context of its own leaves the default context, which
    // other code in the process uses, as it was.
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
    EVP_CIPHER* des = EVP_CIPHER_fetch(context, "DES-ECB", nullptr);
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    // The key is exactly 8 bytes: a shorter text is filled up with zeros, and of a longer one only
    // the first 8 characters count.
    uint8_t key[8] = {};
    std::copy_n(keyText.begin(), std::min<std::size_t>(keyText.size(), 8), key);
    // EVP_DecryptUpdate may need room for one block beyond its input.
    std::string text(sealed.size() + 8, '\0');
    int written = 0;
    int last = 0;
    // The chain stops at the first failure, so a cipher that couldn't be fetched is not used. The
    // final call checks and strips the padding, and fails when the last block doesn't end in a
    // valid one.
    const bool opened = des != nullptr && EVP_DecryptInit_ex(cipher, des, nullptr, key, nullptr) == 1 &&
                        EVP_DecryptUpdate(cipher, reinterpret_cast<uint8_t*>(text.data()), &written, sealed.data(),
                                          static_cast<int>(sealed.size())) == 1 &&
                        EVP_DecryptFinal_ex(cipher, reinterpret_cast<uint8_t*>(text.data()) + written, &last) == 1;
    // Everything fetched from the context is released before the provider and the context
    // themselves.
    EVP_CIPHER_CTX_free(cipher);
    EVP_CIPHER_free(des);
    OSSL_PROVIDER_unload(legacy);
    OSSL_LIB_CTX_free(context);
    // Cuts the buffer to the bytes really written, without padding. The failure texts can't equal
    // a query, so a comparison fails and shows which step went wrong.
    return opened ? text.substr(0, static_cast<std::size_t>(written + last)) : "(not deciphered)";
}

// The device and the address contain a comma and colons, so even the plain sample needs
// percent-encoding.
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
    // Only the first block is compared with the vector; the second holds nothing but padding.
    EXPECT_EQ(std::vector<uint8_t>(sealed->begin(), sealed->begin() + 8),
              (std::vector<uint8_t>{0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05}));

    // Padding adds 1 to 8 bytes, never none: 7 bytes fill up to 8, while 64 grow to 72. Base64
    // then takes four characters for each started group of three, so 8 bytes give 12 characters
    // and 72 give 96.
    const struct {
        std::size_t length;
        std::size_t sealedBytes;
        std::size_t base64Characters;
    } cases[] = {{0, 8, 12}, {7, 8, 12}, {64, 72, 96}, {65, 72, 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const auto out = KelvoEncryptDes(kTestQueryKey, std::vector<uint8_t>(c.length, 'q'));
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->size(), c.sealedBytes);
        EXPECT_EQ(KelvoEncodeBase64(*out).size(), c.base64Characters);
    }
}

// The bytes are picked to produce the plus and the slash, the two alphabet characters an address
// must escape. 0xFB splits into 111110 and 11 filled up to 110000, which are + and w, and two
// padding signs complete the group.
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
        // Searching for the name together with the fields after it proves that nothing slipped in
        // between them.
        EXPECT_NE(query.find(std::string("&username=") + n.encoded + "&pass=secret&remember_me=0"), std::string::npos);
        // The searched text is 14 characters long, so this position means it ends the query.
        EXPECT_EQ(query.rfind("&remember_me=0"), query.size() - 14);
    }
}

TEST(KelvoStartQueryTest, TheAddressCarriesTheSealedQueryInPlaceOfItsPlaceholder) {
    const KelvoStartValues values = SampleValues();
    const std::string query = KelvoQueryText(values);
    // The expected text is built from the separately pinned steps, so this test checks only how
    // KelvoFillStartQuery joins and escapes them.
    const std::string base64 = KelvoEncodeBase64(*KelvoEncryptDes("other key", Bytes(query)));
    std::string escaped;
    for (char c : base64) {
        escaped += c == '+' ? std::string("%2B") : c == '/' ? std::string("%2F") : c == '=' ? "%3D" : std::string(1, c);
    }
    EXPECT_EQ(KelvoFillStartQuery("https://social.example/kelvo/?data=DATA_DATA&enc=2", values, "other key"),
              "https://social.example/kelvo/?data=" + escaped + "&enc=2");
    // Another key seals another text.
    EXPECT_NE(KelvoFillStartQuery("DATA_DATA", values, kTestQueryKey),
              KelvoFillStartQuery("DATA_DATA", values, "other key"));
    // Without the bundle's key the page opens without its query, and a log line says why.
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(KelvoFillStartQuery("https://social.example/kelvo/?data=DATA_DATA&enc=2", values, ""),
              "https://social.example/kelvo/?data=DATA_DATA&enc=2");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("the bundle names no KelvoQueryKey"), std::string::npos);
    bkf::SetDebugOutputEnabled(wasEnabled);
    // An address without the placeholder comes back unchanged, even with a key.
    EXPECT_EQ(KelvoFillStartQuery("https://social.example/kelvo/?enc=2", values, "k"),
              "https://social.example/kelvo/?enc=2");
    // The service opens it with a well-known DES to the very query, a name with separators included.
    KelvoStartValues tricky = values;
    tricky.userName = "a&pass=x";
    const std::string opened = OpenSealedQuery(
        KelvoFillStartQuery("https://social.example/kelvo/?data=DATA_DATA&enc=2", tricky, kTestQueryKey),
        kTestQueryKey);
    // The name is percent-encoded before sealing, so its ampersand is still encoded after opening
    // and can't begin a new field.
    EXPECT_EQ(opened, KelvoQueryText(tricky));
    EXPECT_NE(opened.find("&username=a%26pass%3Dx&pass=secret&"), std::string::npos);

    // Both placeholders are filled, and with the same text, because ECB uses no random start
    // value. The bar occurs in neither Base64 nor its escapes, so it parts the two halves.
    const std::string twice = KelvoFillStartQuery("DATA_DATA|DATA_DATA", values, "k");
    EXPECT_EQ(twice.find("DATA_DATA"), std::string::npos);
    EXPECT_EQ(twice.substr(0, twice.find('|')), twice.substr(twice.find('|') + 1));
}

TEST(KelvoStartQueryTest, TheDeviceAddressIsSixUpperCaseHexPairs) {
    const std::string address = KelvoDeviceAddress();
    // Six pairs and five colons make 17 characters, with the colons at positions 2, 5, 8, 11 and
    // 14, where i % 3 is 2.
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
