/*
 * Encrypts and decrypts one 16-byte password field with OpenSSL. Seal and Open each load the key
 * anew, pass it to SealWith or OpenWith and blank their output if a step fails, so a caller gets a
 * whole result or zeros. A sealed field is laid out as nonce at bytes 0 to 11, ciphertext at 12 to
 * 27 and tag at 28 to 43. OpenUnauthenticatedBlock takes the older layout, overwrites the field in
 * place and has just the text test to tell a wrong key from the right one.
 */
#include "social/ProfileSeal.h"

#include "platform/app/InstallKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>

namespace kelvo::ProfileSeal {

namespace {

// The cipher calls take the key as a bare pointer and read 16 bytes from it, so a shorter key
// would be read past its end.
static_assert(platform::app::kInstallKeyBytes == 16, "AES-128 under the 128-bit installation key");

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The installation's key, wiped when it goes.
class InstallKey {
public:
    InstallKey() : m_loaded(platform::app::LoadInstallKey(m_key)) {}
    ~InstallKey() { OPENSSL_cleanse(m_key, sizeof(m_key)); }
    InstallKey(const InstallKey&) = delete;
    InstallKey& operator=(const InstallKey&) = delete;
    bool loaded() const { return m_loaded; }
    const uint8_t* bytes() const { return m_key; }

private:
    uint8_t m_key[platform::app::kInstallKeyBytes];
    bool m_loaded;
};

bool SealWith(const InstallKey& key, const uint8_t (&field)[kFieldBytes], const uint8_t* bound,
              std::size_t boundBytes, uint8_t (&sealed)[kSealedBytes]) {
    uint8_t* const nonce = sealed;
    uint8_t* const cipherText = sealed + kNonceBytes;
    uint8_t* const tag = sealed + kNonceBytes + kFieldBytes;
    const CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The order of the chain matters: the nonce is drawn before the init that reads it, the bound
    // bytes go in before the field, and the tag can be fetched only after the final call. A failed
    // step skips the rest.
    return context != nullptr && RAND_bytes(nonce, static_cast<int>(kNonceBytes)) == 1 &&
           EVP_EncryptInit_ex(context.get(), EVP_aes_128_gcm(), nullptr, key.bytes(), nonce) == 1 &&
           (boundBytes == 0 ||
            EVP_EncryptUpdate(context.get(), nullptr, &length, bound, static_cast<int>(boundBytes)) == 1) &&
           EVP_EncryptUpdate(context.get(), cipherText, &length, field, static_cast<int>(kFieldBytes)) == 1 &&
           length == static_cast<int>(kFieldBytes) &&
           EVP_EncryptFinal_ex(context.get(), cipherText + length, &finalLength) == 1 && finalLength == 0 &&
           EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) == 1;
}

bool OpenWith(const InstallKey& key, const uint8_t (&sealed)[kSealedBytes], const uint8_t* bound,
              std::size_t boundBytes, uint8_t (&field)[kFieldBytes]) {
    const uint8_t* const nonce = sealed;
    const uint8_t* const cipherText = sealed + kNonceBytes;
    uint8_t tag[kTagBytes];
    std::memcpy(tag, sealed + kNonceBytes + kFieldBytes, kTagBytes);
    const CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // GCM gives out plaintext before its tag is checked, so the output waits here and reaches the
    // field only once the final call has accepted the tag.
    uint8_t out[kFieldBytes];
    const bool opened =
        context != nullptr && EVP_DecryptInit_ex(context.get(), EVP_aes_128_gcm(), nullptr, key.bytes(), nonce) == 1 &&
        (boundBytes == 0 ||
         EVP_DecryptUpdate(context.get(), nullptr, &length, bound, static_cast<int>(boundBytes)) == 1) &&
        EVP_DecryptUpdate(context.get(), out, &length, cipherText, static_cast<int>(kFieldBytes)) == 1 &&
        length == static_cast<int>(kFieldBytes) &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) == 1 &&
        EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) == 1;
    if (opened) {
        std::memcpy(field, out, kFieldBytes);
    }
    OPENSSL_cleanse(out, sizeof(out));
    return opened;
}

// A stored password: printable bytes, then zeros to the end of the field.
bool IsPaddedText(const uint8_t (&field)[kFieldBytes]) {
    // The loop stops at the first zero or at 16, so a password that fills the field needs no
    // terminator. Bytes from 0x80 up pass, and an all-zero field counts as empty text.
    std::size_t length = 0;
    while (length < kFieldBytes && field[length] != 0) {
        if (field[length] < 0x20 || field[length] == 0x7F) {
            return false;
        }
        ++length;
    }
    // A byte after the first zero means this is no padded text: 'a', 'b', 0, 'c' is refused at
    // index 3.
    for (std::size_t i = length; i < kFieldBytes; ++i) {
        if (field[i] != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

bool Seal(const uint8_t (&field)[kFieldBytes], const uint8_t* bound, std::size_t boundBytes,
          uint8_t (&sealed)[kSealedBytes]) {
    const InstallKey key;
    // SealWith writes the nonce first and may stop halfway, hence the whole output is blanked on
    // failure.
    if (!key.loaded() || !SealWith(key, field, bound, boundBytes, sealed)) {
        std::memset(sealed, 0, kSealedBytes);
        return false;
    }
    return true;
}

bool Open(const uint8_t (&sealed)[kSealedBytes], const uint8_t* bound, std::size_t boundBytes,
          uint8_t (&field)[kFieldBytes]) {
    const InstallKey key;
    if (!key.loaded() || !OpenWith(key, sealed, bound, boundBytes, field) || !IsPaddedText(field)) {
        OPENSSL_cleanse(field, kFieldBytes);
        return false;
    }
    return true;
}

bool OpenUnauthenticatedBlock(uint8_t (&field)[kFieldBytes]) {
    const InstallKey key;
    // No key gives no context, so the null test below covers both failures.
    const CipherContext context(key.loaded() ? EVP_CIPHER_CTX_new() : nullptr);
    // Room for the block the cipher may add; no padding is asked for, so it stays unused.
    uint8_t out[2 * kFieldBytes];
    int length = 0;
    // With padding on, the update would hold back the last block and report length 0, failing the
    // length test. With it off, the one block comes out at once and no final call is needed.
    const bool done = context != nullptr &&
                      EVP_DecryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key.bytes(), nullptr) == 1 &&
                      EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
                      EVP_DecryptUpdate(context.get(), out, &length, field, static_cast<int>(kFieldBytes)) == 1 &&
                      length == static_cast<int>(kFieldBytes);
    if (done) {
        std::memcpy(field, out, kFieldBytes);
    }
    OPENSSL_cleanse(out, sizeof(out));
    // The first layout always ended its text inside the block.
    if (!done || !IsPaddedText(field) || field[kFieldBytes - 1] != 0) {
        OPENSSL_cleanse(field, kFieldBytes);
        return false;
    }
    return true;
}

} // namespace kelvo::ProfileSeal
