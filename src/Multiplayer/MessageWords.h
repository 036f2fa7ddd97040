/*
 * Converts fields with shifts on single bytes, so the result depends neither on the machine's byte
 * order nor on the alignment of the address. No length is passed: the caller must have four bytes
 * there, or two for a half.
 */
#pragma once

#include <bit>
#include <cstdint>

// The fields of the session's messages: integers big-endian, floats least significant byte first.
namespace message_words {

inline void PutWord(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would run
// into the sign bit.
inline uint32_t GetWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
           static_cast<uint32_t>(at[3]);
}

inline void PutHalf(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

inline uint16_t GetHalf(const uint8_t* at) {
    return static_cast<uint16_t>(static_cast<uint16_t>(at[0]) << 8 | at[1]);
}

// Works on the bit pattern: 1.0f is 0x3F800000 and is written as 00 00 80 3F.
inline void PutFloat(uint8_t* at, float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(bits);
    at[1] = static_cast<uint8_t>(bits >> 8);
    at[2] = static_cast<uint8_t>(bits >> 16);
    at[3] = static_cast<uint8_t>(bits >> 24);
}

inline float GetFloat(const uint8_t* at) {
    return std::bit_cast<float>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

} // namespace message_words
