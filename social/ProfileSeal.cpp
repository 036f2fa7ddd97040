#include "social/ProfileSeal.h"

#include "platform/app/InstallKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

namespace kelvo::ProfileSeal {

namespace {

static_assert(kFieldBytes == platform::app::kInstallKeyBytes, "one AES-128 block under a 128-bit key");

bool Cipher(bool seal, uint8_t (&field)[kFieldBytes]) {
    uint8_t key[platform::app::kInstallKeyBytes];
    bool done = platform::app::LoadInstallKey(key);
    if (done) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        // Room for the block the cipher may add; no padding is asked for, so it stays unused.
        uint8_t out[2 * kFieldBytes];
        int length = 0;
        done = context != nullptr &&
               EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr, seal ? 1 : 0) == 1 &&
               EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
               EVP_CipherUpdate(context, out, &length, field, static_cast<int>(kFieldBytes)) == 1 &&
               length == static_cast<int>(kFieldBytes);
        EVP_CIPHER_CTX_free(context);
        if (done) {
            std::memcpy(field, out, kFieldBytes);
        }
        OPENSSL_cleanse(out, sizeof(out));
    }
    OPENSSL_cleanse(key, sizeof(key));
    if (!done) {
        std::memset(field, 0, kFieldBytes);
    }
    return done;
}

// A stored password: printable bytes, then zeros to the end of the field, the last byte always zero.
bool IsPaddedText(const uint8_t (&field)[kFieldBytes]) {
    std::size_t length = 0;
    while (length < kFieldBytes && field[length] != 0) {
        if (field[length] < 0x20 || field[length] == 0x7F) {
            return false;
        }
        ++length;
    }
    for (std::size_t i = length; i < kFieldBytes; ++i) {
        if (field[i] != 0) {
            return false;
        }
    }
    return length < kFieldBytes;
}

} // namespace

bool Seal(uint8_t (&field)[kFieldBytes]) {
    return Cipher(true, field);
}

bool Open(uint8_t (&field)[kFieldBytes]) {
    if (!Cipher(false, field)) {
        return false;
    }
    if (!IsPaddedText(field)) {
        OPENSSL_cleanse(field, kFieldBytes);
        return false;
    }
    return true;
}

} // namespace kelvo::ProfileSeal
