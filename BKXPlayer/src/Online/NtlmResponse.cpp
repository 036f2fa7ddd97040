/*
 * Computes the two responses that prove knowledge of the password without sending it. The server
 * challenge and client nonce are hashed with MD5, and the first 8 bytes of that digest are
 * enciphered three times under keys cut from the password's MD4 hash. NtlmSessionResponse supplies
 * a random nonce and leaves the rest to NtlmSessionResponseWithNonce.
 */
#include "BKXPlayer/src/Online/NtlmResponse.h"

#include "BKXPlayer/src/Online/LegacyCrypto.h"

#include <gloox/md5.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>
#include <vector>

void ToUnicodeLE(uint8_t* out, const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = static_cast<uint8_t>(text[i]);
        out[2 * i + 1] = 0;
    }
}

int NtlmSessionResponseWithNonce(const uint8_t challenge[8], const uint8_t clientNonce[8], const char* password,
                                 uint8_t lmResponse[24], uint8_t ntResponse[24]) {
    if (challenge == nullptr || clientNonce == nullptr || password == nullptr || lmResponse == nullptr ||
        ntResponse == nullptr) {
        return 0;
    }
    // The LM field carries the nonce in clear, padded with zeros, because the server needs it to
    // repeat the calculation.
    std::memcpy(lmResponse, clientNonce, 8);
    std::memset(lmResponse + 8, 0, 16);

    gloox::MD5 md5;
    md5.feed(challenge, 8);
    md5.feed(clientNonce, 8);
    md5.finalize();
    const std::string sessionDigest = md5.binary();
    if (sessionDigest.size() != 16) {
        return 0;
    }

    const size_t length = std::strlen(password);
    std::vector<uint8_t> unicode(2 * length);
    ToUnicodeLE(unicode.data(), password, length);
    // MD4 fills 16 bytes and the other 5 stay zero, giving three 7-byte keys at 0, 7 and 14. The
    // third has only 2 bytes of hash.
    uint8_t hash[21] = {};
    const int hashed = Md4Digest(unicode.data(), unicode.size(), hash);
    OPENSSL_cleanse(unicode.data(), unicode.size());
    int ok = hashed;
    // A failure ends the loop but still reaches the wipe below.
    for (int third = 0; ok && third < 3; ++third) {
        uint8_t* block = ntResponse + 8 * third;
        std::memcpy(block, sessionDigest.data(), 8);
        ok = DesEcbEncrypt7(hash + 7 * third, block, 1);
    }
    OPENSSL_cleanse(hash, sizeof hash);
    return ok;
}

int NtlmSessionResponse(const uint8_t challenge[8], const char* password, uint8_t lmResponse[24],
                        uint8_t ntResponse[24]) {
    uint8_t nonce[8];
    if (RAND_bytes(nonce, sizeof nonce) != 1) {
        return 0;
    }
    return NtlmSessionResponseWithNonce(challenge, nonce, password, lmResponse, ntResponse);
}
