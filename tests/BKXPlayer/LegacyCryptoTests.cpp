/*
 * Checks the MD4, DES and NTLM response helpers against published results and against OpenSSL. The
 * helpers return 1 on success and 0 when they refuse their input, and the DES calls overwrite the
 * blocks they are given. The tests therefore keep or rebuild the plain text whenever they need it
 * again. The last test changes the OpenSSL providers of the whole process, so the order of the
 * tests matters.
 */
#include "BKXPlayer/src/Online/LegacyCrypto.h"
#include "BKXPlayer/src/Online/NtlmResponse.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns each pair of digits into one byte. A single digit left at the end is dropped, and
// std::stoi throws on a pair such as "zz".
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Writes the high half of each byte first and in lower case, because the results are compared as
// text with lower-case literals.
std::string ToHex(const uint8_t* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
        hex.push_back(digits[bytes[i] >> 4]);
        hex.push_back(digits[bytes[i] & 15]);
    }
    return hex;
}

TEST(LegacyCryptoTest, MissingBlocksOrNoCountAreRefused) {
    uint8_t key[8] = {};
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(DesEcbEncrypt8(key, nullptr, 1), 0);
    EXPECT_EQ(DesEcbEncrypt8(key, block, 0), 0);
    EXPECT_EQ(DesEcbEncrypt7(key, block, -1), 0);
    EXPECT_EQ(block[0], 1) << "a refused call leaves the blocks alone";
}

TEST(LegacyCryptoTest, Md4AndTheSevenByteKeyGiveTheNtlmVectors) {
    struct DigestCase {
        std::string text;
        std::string digest;
    };
    // RFC 1320's test suite.
    const DigestCase cases[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
    };
    for (const DigestCase& c : cases) {
        uint8_t digest[16];
        // The empty text is a valid input: a length of 0 still succeeds and has a digest of its
        // own.
        ASSERT_EQ(Md4Digest(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), digest), 1);
        EXPECT_EQ(ToHex(digest, 16), c.digest) << '"' << c.text << '"';
    }

    // MS-NLMP's NTLM v1 example: the NT hash of "Password" in UTF-16LE, and the response to the server
    // challenge 0123456789abcdef enciphered under its three 7-byte thirds.
    const std::string password = "Password";
    std::vector<uint8_t> unicode;
    // Appending a zero byte gives UTF-16LE for ASCII characters only: 'P' becomes 50 00. Eight
    // characters make 16 bytes.
    for (const char c : password) {
        unicode.push_back(static_cast<uint8_t>(c));
        unicode.push_back(0);
    }
    // The digest fills 16 of the 21 bytes and the other five must stay zero. The thirds start at
    // 0, 7 and 14, so the last key is two digest bytes followed by those five zeros.
    uint8_t hash[21] = {};
    ASSERT_EQ(Md4Digest(unicode.data(), unicode.size(), hash), 1);
    EXPECT_EQ(ToHex(hash, 16), "a4f49c406510bdcab6824ee7c30fd852");
    std::string response;
    for (int third = 0; third < 3; ++third) {
        // The challenge is rebuilt for each third because it is enciphered in place. Reusing the
        // vector would encipher the previous result instead.
        std::vector<uint8_t> challenge = FromHex("0123456789abcdef");
        ASSERT_EQ(DesEcbEncrypt7(hash + 7 * third, challenge.data(), 1), 1);
        response += ToHex(challenge.data(), 8);
    }
    EXPECT_EQ(response, "67c43011f30298a2ad35ece64f16331c44bdbed927841f94");
}

TEST(LegacyCryptoTest, NtlmSessionResponseGivesTheMsNlmpVectorAndAFreshNonceEachTime) {
    // MS-NLMP's NTLM v1 with extended session security: password "Password", server challenge
    // 0123456789abcdef, client challenge aaaaaaaaaaaaaaaa.
    const std::vector<uint8_t> challenge = FromHex("0123456789abcdef");
    const std::vector<uint8_t> nonce = FromHex("aaaaaaaaaaaaaaaa");
    uint8_t lm[24];
    uint8_t nt[24];
    ASSERT_EQ(NtlmSessionResponseWithNonce(challenge.data(), nonce.data(), "Password", lm, nt), 1);
    // The first field holds the 8-byte client nonce and then 16 zero bytes, written here as 32
    // digits.
    EXPECT_EQ(ToHex(lm, 24), "aaaaaaaaaaaaaaaa" + std::string(32, '0'));
    EXPECT_EQ(ToHex(nt, 24), "7537f803ae367128ca458204bde7caf81e97ed2683267232");
    EXPECT_EQ(NtlmSessionResponseWithNonce(challenge.data(), nonce.data(), nullptr, lm, nt), 0);

    uint8_t otherLm[24];
    uint8_t otherNt[24];
    ASSERT_EQ(NtlmSessionResponse(challenge.data(), "Password", lm, nt), 1);
    ASSERT_EQ(NtlmSessionResponse(challenge.data(), "Password", otherLm, otherNt), 1);
    // Only the first 8 bytes are compared because the nonce is the part that varies. The second
    // field must differ as well, since the nonce enters its calculation.
    EXPECT_NE(ToHex(lm, 8), ToHex(otherLm, 8)) << "the client nonce is drawn anew for each response";
    EXPECT_NE(ToHex(nt, 24), ToHex(otherNt, 24));
}

TEST(LegacyCryptoTest, DesMatchesTheKnownBlocksAndOpenSslsOwnDesEcb) {
    // The classic worked examples of DES, each key used on two equal blocks.
    struct DesCase {
        std::string key;
        std::string block;
        std::string cipher;
    };
    const DesCase cases[] = {
        {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
        {"0e329232ea6d0d73", "8787878787878787", "0000000000000000"},
    };
    for (const DesCase& c : cases) {
        // ECB enciphers each block on its own, so two equal blocks must give the same cipher text
        // twice. Any chaining between blocks would change the second half.
        std::vector<uint8_t> blocks = FromHex(c.block + c.block);
        ASSERT_EQ(DesEcbEncrypt8(FromHex(c.key).data(), blocks.data(), 2), 1);
        EXPECT_EQ(ToHex(blocks.data(), 16), c.cipher + c.cipher) << c.key;
    }

    // Ours first: the helper must not depend on providers loaded into the process-wide context.
    const std::vector<uint8_t> key = FromHex("0123456789abcdef");
    const std::vector<uint8_t> plain = FromHex("4e6f772069732074a1b2c3d4e5f60718");
    // A copy is enciphered because OpenSSL needs the same plain text further down. Its two blocks
    // differ, so mixing them up would show.
    std::vector<uint8_t> ours = plain;
    ASSERT_EQ(DesEcbEncrypt8(key.data(), ours.data(), 2), 1);

    // EVP_des_ecb with the legacy provider loaded into the default context. Once the default provider has
    // been loaded by hand and unloaded, the process has none: hence this test comes last.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // The default provider has to be loaded explicitly, because loading another provider by hand
    // stops OpenSSL from loading it automatically.
    OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
    ASSERT_NE(legacy, nullptr);
    ASSERT_NE(base, nullptr);
    std::array<uint8_t, 32> expected{};
    int written = 0;
    int tail = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    ASSERT_EQ(EVP_EncryptInit_ex(context, EVP_des_ecb(), nullptr, key.data(), nullptr), 1);
    // With padding on, the final call would add a whole block and give 24 bytes instead of 16.
    EVP_CIPHER_CTX_set_padding(context, 0);
    ASSERT_EQ(EVP_EncryptUpdate(context, expected.data(), &written, plain.data(), 16), 1);
    ASSERT_EQ(EVP_EncryptFinal_ex(context, expected.data() + written, &tail), 1);
    // The context goes first, while the providers its cipher comes from are still loaded.
    EVP_CIPHER_CTX_free(context);
    OSSL_PROVIDER_unload(legacy);
    OSSL_PROVIDER_unload(base);
    ASSERT_EQ(written + tail, 16);
    EXPECT_EQ(ToHex(ours.data(), 16), ToHex(expected.data(), 16));
}

} // namespace
