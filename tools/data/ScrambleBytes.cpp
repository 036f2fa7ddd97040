/*
 * Works through the bytes in 32-bit words and then a shorter tail, changing each with its own key
 * request on one running state. Output length equals input length, and the same seed and bytes
 * give the same result.
 */
#include "tools/data/ScrambleBytes.h"

#include "Data/PackScrambleKey.h"

namespace tools {

namespace {

// The inverse of one descrambling step: the mask comes off first, then the rotation is undone.
uint32_t Scramble(uint32_t plain, const PackScramble::SKey& key, uint32_t width) {
    // Undoes the rotation by turning the same amount the opposite way, within width bits: 32 for a
    // word, 8, 16 or 24 for a tail.
    return PackScramble::Rotate(plain ^ key.mask, key.amount, !key.rotateLeft, width);
}

} // namespace

std::string ScrambleBytes(const std::string& bytes, uint32_t seed) {
    std::string out = bytes;
    auto* data = reinterpret_cast<uint8_t*>(out.data());
    uint32_t state = seed;
    std::size_t at = 0;
    for (; at + 4 <= out.size(); at += 4) {
        const PackScramble::SKey key = PackScramble::NextWordKey(state);
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            // Assembled least significant byte first, so the result does not depend on the host's
            // byte order.
            word |= uint32_t{data[at + static_cast<std::size_t>(i)]} << (8 * i);
        }
        const uint32_t scrambled = Scramble(word, key, 32);
        for (int i = 0; i < 4; ++i) {
            data[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(scrambled >> (8 * i));
        }
    }
    // Six bytes make one word and a tail of 2, rotated within 16 bits; a length divisible by 4
    // asks for no tail key.
    const auto tail = static_cast<int>(out.size() - at);
    if (tail != 0) {
        const PackScramble::SKey key = PackScramble::NextTailKey(state, tail);
        uint32_t value = 0;
        for (int i = 0; i < tail; ++i) {
            value |= uint32_t{data[at + static_cast<std::size_t>(i)]} << (8 * i);
        }
        const uint32_t scrambled = Scramble(value, key, 8u * static_cast<uint32_t>(tail));
        for (int i = 0; i < tail; ++i) {
            data[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(scrambled >> (8 * i));
        }
    }
    return out;
}

} // namespace tools
