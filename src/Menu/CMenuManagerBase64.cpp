// CMenuManager::Base64Decode: the standard alphabet and "=" padding.
#include "Menu/CMenuManager.h"

#include <array>

namespace {

// The 6-bit value of each character; characters outside the alphabet count as 0.
constexpr std::array<uint8_t, 256> kBase64Values = [] {
    std::array<uint8_t, 256> values{};
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (uint8_t i = 0; i < 64; ++i) {
        values[static_cast<uint8_t>(alphabet[i])] = i;
    }
    return values;
}();

// The number of "=" closing the text, or -1 when one stands anywhere but as final padding.
int PaddingOf(const char* src, int length) {
    int padding = 0;
    if (src[length - 1] == '=') {
        padding = src[length - 2] == '=' ? 2 : 1;
    }
    for (int i = 0; i < length - padding; ++i) {
        if (src[i] == '=') {
            return -1;
        }
    }
    return padding;
}

} // namespace

void CMenuManager::Base64Decode(const char* src, int length, uint8_t*& out, int& outLength) {
    delete[] out;
    out = nullptr;
    outLength = -1;
    if (src == nullptr || length < 0 || length % 4 != 0) {
        return;
    }
    if (length == 0) {
        out = new uint8_t[1]{0};
        outLength = 0;
        return;
    }
    const int padding = PaddingOf(src, length);
    if (padding < 0) {
        return;
    }
    const int decodedLength = length / 4 * 3 - padding;
    out = new uint8_t[static_cast<size_t>(decodedLength)];
    outLength = decodedLength;
    int written = 0;
    for (int group = 0; group < length; group += 4) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits = bits << 6 | kBase64Values[static_cast<uint8_t>(src[group + i])];
        }
        for (int shift = 16; shift >= 0 && written < decodedLength; shift -= 8) {
            out[written++] = static_cast<uint8_t>(bits >> shift);
        }
    }
}
