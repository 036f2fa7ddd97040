/*
 * Widens each byte of a string to a fixed-size unit, after a byte-order mark.
 */
#include "tools/vantor/XMLEncodingWriter.h"

#include <cstdint>

namespace tools {

std::string EncodeWithByteOrderMark(const std::string& text, int unitSize, bool bigEndian) {
    std::string out;
    out.reserve(static_cast<std::size_t>(unitSize) * (text.size() + 1));
    const auto put = [&](uint32_t unit) {
        for (int i = 0; i < unitSize; ++i) {
            // With two-byte units the mark comes out as FE FF in big-endian order and FF FE in
            // little-endian.
            const int shift = 8 * (bigEndian ? unitSize - 1 - i : i);
            out += static_cast<char>((unit >> shift) & 0xFF);
        }
    };
    put(0xFEFF);
    for (const char c : text) {
        // Without the unsigned cast, a signed char of 0xE9 would be sign-extended to 0xFFE9.
        put(static_cast<unsigned char>(c));
    }
    return out;
}

} // namespace tools
