/*
 * Unpacks six-bit characters into bytes, copying the set bits one by one into a zeroed buffer.
 */
#include "tests/support/BlobDecoder.h"

namespace vesk::testing {

bool DecodeBlob(std::string_view packed, std::string_view alphabet, std::vector<uint8_t>& bytes) {
    bytes.assign(packed.size() * 6 / 8, 0);
    size_t bit = 0;
    for (const char c : packed) {
        const size_t value = alphabet.find(c);
        if (value == std::string_view::npos || value >= 64) {
            return false;
        }
        for (int i = 0; i < 6; ++i, ++bit) {
            if ((value >> i) & 1u) {
                // Five characters carry 30 bits but give 3 bytes, so bits 24 to 29 are dropped
                // here.
                if (bit / 8 < bytes.size()) {
                    bytes[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
                }
            }
        }
    }
    return true;
}

} // namespace vesk::testing
