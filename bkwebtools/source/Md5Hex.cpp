/*
 * Computes the digest with OpenSSL's one-shot call and spells it out as hexadecimal digits.
 */
#include "bkwebtools/source/Codecs.h"

#include <openssl/evp.h>

namespace bkwt {

bool ComputeMd5Hex(const void* bytes, std::size_t length, char* output) {
    if (bytes == nullptr || output == nullptr || length == 0) {
        return false;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes, length, digest, &digestLength, EVP_md5(), nullptr) != 1 || digestLength != 16) {
        return false;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned int i = 0; i < digestLength; ++i) {
        // High half first: a digest[5] of 0x3C puts '3' at output[10] and 'C' at output[11].
        output[2 * i] = kDigits[digest[i] >> 4];
        output[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    return true;
}

} // namespace bkwt
