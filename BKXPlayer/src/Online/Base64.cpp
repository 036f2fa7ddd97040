/*
 * Converts between bytes and base64 text by shifting bits through a 32-bit accumulator; the padded
 * decoder only checks the text's shape before it hands over to the lenient one.
 */
#include "BKXPlayer/src/Online/Base64.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time; a byte outside it keeps 0, the value of 'A', so decoding
// can't tell the two apart.
constexpr std::array<uint8_t, 256> kValues = [] {
    std::array<uint8_t, 256> values{};
    for (uint8_t i = 0; i < 64; ++i) {
        values[static_cast<uint8_t>(kAlphabet[i])] = i;
    }
    return values;
}();

} // namespace

std::string Base64Encode(const uint8_t* bytes, size_t length) {
    std::string text;
    if (bytes == nullptr) {
        return text;
    }
    text.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const size_t left = length - i;
        // Bytes fill the low 24 bits from the top down and missing ones stay zero: "Ma" gives
        // 0x4D6100, hence the indexes 19, 22 and 4 and the text "TWE=".
        uint32_t bits = static_cast<uint32_t>(bytes[i]) << 16;
        if (left > 1) {
            bits |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            bits |= bytes[i + 2];
        }
        text += kAlphabet[bits >> 18 & 63];
        text += kAlphabet[bits >> 12 & 63];
        text += left > 1 ? kAlphabet[bits >> 6 & 63] : '=';
        text += left > 2 ? kAlphabet[bits & 63] : '=';
    }
    return text;
}

std::string Base64Encode(std::string_view text) {
    return Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
    const size_t end = std::min(text.find('='), text.size());
    std::vector<uint8_t> bytes;
    bytes.reserve(end / 4 * 3 + 2);
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < end; ++i) {
        // Bits already written out stay above the held ones and drop away, through this shift or
        // the cast to a byte.
        bits = bits << 6 | kValues[static_cast<uint8_t>(text[i])];
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    return bytes;
}

bool Base64DecodePadded(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) {
        return false;
    }
    if (text.empty()) {
        return true;
    }
    size_t padding = 0;
    if (text.back() == '=') {
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    // Without padding, find yields npos, which is not below the size.
    if (text.find('=') < text.size() - padding) {
        return false;
    }
    bytes = Base64Decode(text);
    return true;
}
