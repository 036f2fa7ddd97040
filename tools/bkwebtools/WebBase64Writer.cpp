/*
 * Encodes bytes as text in groups of three, low bits first.
 */
#include "tools/bkwebtools/WebBase64Writer.h"

#include "bkwebtools/source/WebBase64Alphabet.h"

namespace vesk::tools {

std::string WriteWebBase64(const uint8_t* bytes, std::size_t length, bool padding) {
    std::string text;
    // Room for whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3) {
        const std::size_t taken = length - i < 3 ? length - i : 3;
        uint32_t group = 0;
        for (std::size_t k = 0; k < taken; ++k) {
            group |= static_cast<uint32_t>(bytes[i + k]) << (8 * k);
        }
        // One byte needs two symbols, two bytes three, three bytes four.
        const std::size_t symbols = taken + 1;
        for (std::size_t s = 0; s < symbols; ++s) {
            // Bytes 1, 2, 3 make the group 0x030201, whose symbol indexes are 1, 8, 48 and 0.
            text += bkwt::kWebBase64Symbols[(group >> (6 * s)) & 0x3F];
        }
        if (padding) {
            text.append(4 - symbols, bkwt::kWebBase64Padding);
        }
    }
    return text;
}

} // namespace vesk::tools
