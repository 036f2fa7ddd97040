/*
 * Appends the Base64 form of a byte block to a string, keeping what it already holds; refused
 * input leaves it unchanged.
 */
#include "bkwebtools/source/Codecs.h"

#include <openssl/evp.h>

#include <climits>

namespace bkwt {

bool EncodeBase64(const void* bytes, std::size_t length, std::string& target) {
    // EVP_EncodeBlock counts in int: the longest accepted input, 1610612733 bytes, gives
    // 2147483644 symbols, just within INT_MAX.
    if (bytes == nullptr || length == 0 || length > static_cast<std::size_t>(INT_MAX) / 4 * 3) {
        return false;
    }
    const std::size_t start = target.size();
    const std::size_t symbols = (length + 2) / 3 * 4;
    // EVP_EncodeBlock writes a terminating zero after the symbols.
    target.resize(start + symbols + 1);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(target.data() + start),
                                        static_cast<const unsigned char*>(bytes), static_cast<int>(length));
    target.resize(start + static_cast<std::size_t>(written));
    return true;
}

} // namespace bkwt
