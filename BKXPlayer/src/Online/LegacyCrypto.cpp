/*
 * Runs single DES and MD4 through OpenSSL algorithms fetched from a private library context. Each
 * call gets them from Algorithms(), which does the loading on first use, even when several threads
 * arrive together. DesEcbEncrypt7 only widens its key and hands over to DesEcbEncrypt8.
 */
#include "BKXPlayer/src/Online/LegacyCrypto.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <mutex>

namespace {

// The private context with the legacy and default providers, and the two algorithms fetched from it.
// Fetched once for the process and never freed (the providers stay loaded to the end).
struct LegacyAlgorithms {
    OSSL_LIB_CTX* context = nullptr;
    EVP_CIPHER* desEcb = nullptr;
    EVP_MD* md4 = nullptr;
};

const LegacyAlgorithms& Algorithms() {
    static LegacyAlgorithms algorithms;
    static std::once_flag once;
    // A failed load is not tried again: the pointers stay null for the life of the process, and
    // the functions below return 0.
    std::call_once(once, [] {
        algorithms.context = OSSL_LIB_CTX_new();
        if (algorithms.context == nullptr) {
            return;
        }
        if (OSSL_PROVIDER_load(algorithms.context, "legacy") == nullptr ||
            OSSL_PROVIDER_load(algorithms.context, "default") == nullptr) {
            return;
        }
        algorithms.desEcb = EVP_CIPHER_fetch(algorithms.context, "DES-ECB", nullptr);
        algorithms.md4 = EVP_MD_fetch(algorithms.context, "MD4", nullptr);
    });
    return algorithms;
}

} // namespace

int DesEcbEncrypt8(const uint8_t key[8], uint8_t* blocks, int count) {
    const EVP_CIPHER* cipher = Algorithms().desEcb;
    if (key == nullptr || blocks == nullptr || count < 1 || cipher == nullptr) {
        return 0;
    }
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr) {
        return 0;
    }
    int ok = EVP_EncryptInit_ex2(context, cipher, key, nullptr, nullptr);
    // With padding on, the final call would write an extra 8-byte block past the end of the
    // caller's buffer.
    ok = ok && EVP_CIPHER_CTX_set_padding(context, 0);
    int written = 0;
    // ECB enciphers each block alone, so the blocks are enciphered where they lie.
    ok = ok && EVP_EncryptUpdate(context, blocks, &written, blocks, count * 8);
    int tail = 0;
    ok = ok && EVP_EncryptFinal_ex(context, blocks + written, &tail);
    EVP_CIPHER_CTX_free(context);
    return ok && written + tail == count * 8 ? 1 : 0;
}

int DesEcbEncrypt7(const uint8_t key[7], uint8_t* blocks, int count) {
    if (key == nullptr) {
        return 0;
    }
    uint8_t wide[8];
    wide[0] = key[0] & 0xFE;
    for (int i = 1; i < 7; ++i) {
        // Each byte takes the bits left over from the previous key byte and fills up from the next
        // one. For i = 1, key bytes 0x01 and 0x80 give 0x80 | 0x40 = 0xC0. A key of seven 0xFF
        // bytes widens to eight 0xFE bytes.
        wide[i] = static_cast<uint8_t>(((key[i - 1] << (8 - i)) | (key[i] >> i)) & 0xFE);
    }
    wide[7] = static_cast<uint8_t>(key[6] << 1);
    return DesEcbEncrypt8(wide, blocks, count);
}

int Md4Digest(const uint8_t* data, size_t length, uint8_t out[16]) {
    const EVP_MD* md4 = Algorithms().md4;
    // Null data is accepted with length 0, since an empty vector may return a null pointer.
    if (out == nullptr || md4 == nullptr || (data == nullptr && length != 0)) {
        return 0;
    }
    unsigned int size = 0;
    const int ok = EVP_Digest(data, length, out, &size, md4, nullptr);
    return ok && size == 16 ? 1 : 0;
}
