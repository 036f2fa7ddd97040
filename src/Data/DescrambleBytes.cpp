/*
 * Restores scrambled bytes in one pass, whole words first and then a tail of one to three bytes.
 * One generator state runs through all the keys, so the bytes must be handled from first to last.
 */
#include "Data/DescrambleBytes.h"

#include "Data/PackScrambleKey.h"

void DescrambleBytes(const void* source, std::size_t length, void* destination, uint32_t seed) {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t state = seed;

    std::size_t at = 0;
    for (; at + 4 <= length; at += 4) {
        const PackScramble::SKey key = PackScramble::NextWordKey(state);
        // All four bytes are read before any is written, which is what lets both pointers name the
        // same buffer.
        const uint32_t word =
            uint32_t{in[at]} | uint32_t{in[at + 1]} << 8 | uint32_t{in[at + 2]} << 16 | uint32_t{in[at + 3]} << 24;
        const uint32_t plain = PackScramble::Rotate(word, key.amount, key.rotateLeft, 32) ^ key.mask;
        for (int i = 0; i < 4; ++i) {
            out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(plain >> (8 * i));
        }
    }

    const auto tail = static_cast<int>(length - at);
    if (tail == 0) {
        return;
    }
    const PackScramble::SKey key = PackScramble::NextTailKey(state, tail);
    uint32_t value = 0;
    for (int i = 0; i < tail; ++i) {
        value |= uint32_t{in[at + static_cast<std::size_t>(i)]} << (8 * i);
    }
    // A tail of 3 bytes rotates within 24 bits, so no bit moves into a byte that is not there.
    const uint32_t width = 8u * static_cast<uint32_t>(tail);
    const uint32_t plain = PackScramble::Rotate(value, key.amount, key.rotateLeft, width) ^ key.mask;
    for (int i = 0; i < tail; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(plain >> (8 * i));
    }
}
