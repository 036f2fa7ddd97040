#pragma once

#include <cstdint>

// The key stream of the pack scrambler, shared by the game's descrambler and the pack writer of the
// tools. Bytes go in little-endian words of four, and a tail of one to three bytes within its own
// width. The key of each word (or tail) says how DescrambleBytes restores it: rotate it left or right
// by an amount, then combine it with a mask by exclusive or. The pack writer applies the reverse: the
// mask first, then the rotation the other way. Rotation and mask come from 32-bit linear congruential
// steps on a state that starts at the seed for every scrambled run (each name, each entry's data), so
// the key stream never depends on the bytes and the same steps serve both directions.
//
// The constants are ours: any change makes every existing pack unreadable (the tests pin them with
// fixed vectors).
namespace PackScramble {

// The one seed of every name and every scrambled entry of every pack.
inline constexpr uint32_t kSeed = 0x7A3C19E5u;

struct SLcgStep {
    uint32_t multiplier;
    uint32_t addend;

    constexpr uint32_t Next(uint32_t state) const { return state * multiplier + addend; }
};

// Steps of a word: rotation direction, rotation amount, then the four mask bytes (low byte first);
// the last mask value becomes the next state.
inline constexpr SLcgStep kWordDirection{0x41C64E6Du, 0x00003039u};
inline constexpr SLcgStep kWordAmount{0x0019660Du, 0x3C6EF35Fu};
inline constexpr SLcgStep kWordMask[4] = {
    {0x000343FDu, 0x00269EC3u},
    {0x5851F42Du, 0x14057B7Fu},
    {0x08088405u, 0x00000001u},
    {0x2545F491u, 0x9E3779B9u},
};
// The one step of a tail, applied again for each value it needs.
inline constexpr SLcgStep kTail{0x6C078965u, 0x2F8C1A3Bu};

// How one word or tail is restored: rotated left (else right) by amount within its width, then
// combined with the mask.
struct SKey {
    bool rotateLeft;
    uint32_t amount;
    uint32_t mask;
};

// The key of the next four-byte word; advances the state.
constexpr SKey NextWordKey(uint32_t& state) {
    SKey key{};
    key.rotateLeft = (kWordDirection.Next(state) >> 31) != 0;
    key.amount = kWordAmount.Next(state) >> 27;
    for (int i = 0; i < 4; ++i) {
        const uint32_t value = kWordMask[i].Next(state);
        key.mask |= (value >> 24) << (8 * i);
        if (i == 3) {
            state = value;
        }
    }
    return key;
}

// The key of a tail of one, two or three bytes; advances the state.
constexpr SKey NextTailKey(uint32_t& state, int byteCount) {
    SKey key{};
    state = kTail.Next(state);
    key.rotateLeft = (state >> 31) != 0;
    state = kTail.Next(state);
    key.amount = byteCount == 1 ? state >> 29 : byteCount == 2 ? state >> 28 : (state >> 8) % 24u;
    for (int i = 0; i < byteCount; ++i) {
        state = kTail.Next(state);
        key.mask |= (state >> 24) << (8 * i);
    }
    return key;
}

// Rotates the low width bits of value; amount below width.
constexpr uint32_t Rotate(uint32_t value, uint32_t amount, bool left, uint32_t width) {
    const uint32_t all = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
    value &= all;
    if (amount == 0) {
        return value;
    }
    const uint32_t back = width - amount;
    return (left ? (value << amount) | (value >> back) : (value >> amount) | (value << back)) & all;
}

} // namespace PackScramble
