/*
 * Decodes text in the server's own base64-style alphabet into bytes. GetWebBase64DecodedSize tells
 * the caller how much room to provide, and DecodeWebBase64 then fills that buffer without being
 * told its size, so the two must agree on every length. Both therefore drop trailing padding
 * through SymbolCount.
 */
#include "bkwebtools/source/Codecs.h"
#include "bkwebtools/source/Log.h"
#include "bkwebtools/source/WebBase64Alphabet.h"

#include <cstdint>

namespace bkwt {

namespace {

// The symbols before any trailing padding.
std::size_t SymbolCount(const std::string& text) {
    std::size_t count = text.size();
    while (count > 0 && text[count - 1] == kWebBase64Padding) {
        --count;
    }
    return count;
}

} // namespace

std::size_t GetWebBase64DecodedSize(const std::string& text) {
    const std::size_t symbols = SymbolCount(text);
    // Two leftover symbols carry 12 bits, enough for one byte, and three carry 18, enough for two;
    // one carries only 6 and gives none. Seven symbols make 3 + 2 = 5 bytes.
    static constexpr std::size_t kTailBytes[4] = {0, 0, 1, 2};
    return symbols / 4 * 3 + kTailBytes[symbols % 4];
}

std::size_t DecodeWebBase64(const std::string& text, void* output) {
    if (output == nullptr) {
        return 0;
    }
    const std::size_t symbols = SymbolCount(text);
    const auto* input = reinterpret_cast<const uint8_t*>(text.data());
    // Checked before anything is written, so a bad text leaves the output as it was.
    for (std::size_t i = 0; i < symbols; ++i) {
        if (kWebBase64Values[input[i]] < 0) {
            Log(LOG_MINOR, "DecodeWebBase64: symbol %zu is outside the alphabet", i);
            return 0;
        }
    }
    auto* out = static_cast<uint8_t*>(output);
    std::size_t written = 0;
    std::size_t i = 0;
    for (; i + 4 <= symbols; i += 4) {
        // The first symbol holds the lowest six bits, the reverse of standard Base64: "azqq" has
        // the values 1, 2, 0, 0, so value is 1 + (2 << 6) = 129 and the bytes are 129, 0, 0.
        const uint32_t value = static_cast<uint32_t>(kWebBase64Values[input[i]]) |
                               static_cast<uint32_t>(kWebBase64Values[input[i + 1]]) << 6 |
                               static_cast<uint32_t>(kWebBase64Values[input[i + 2]]) << 12 |
                               static_cast<uint32_t>(kWebBase64Values[input[i + 3]]) << 18;
        out[written++] = static_cast<uint8_t>(value);
        out[written++] = static_cast<uint8_t>(value >> 8);
        out[written++] = static_cast<uint8_t>(value >> 16);
    }
    const std::size_t left = symbols - i;
    // A single leftover symbol writes nothing, as the size function counts it. Bits beyond the
    // last whole byte are dropped.
    if (left >= 2) {
        uint32_t value = static_cast<uint32_t>(kWebBase64Values[input[i]]) |
                         static_cast<uint32_t>(kWebBase64Values[input[i + 1]]) << 6;
        if (left == 3) {
            value |= static_cast<uint32_t>(kWebBase64Values[input[i + 2]]) << 12;
        }
        out[written++] = static_cast<uint8_t>(value);
        if (left == 3) {
            out[written++] = static_cast<uint8_t>(value >> 8);
        }
    }
    return written;
}

} // namespace bkwt
