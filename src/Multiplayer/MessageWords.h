#pragma once

#include <bit>
#include <cstdint>

// The big-endian fields of the session's messages.
namespace message_words {

inline void PutWord(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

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

inline void PutFloat(uint8_t* at, float value) {
    PutWord(at, std::bit_cast<uint32_t>(value));
}

inline float GetFloat(const uint8_t* at) {
    return std::bit_cast<float>(GetWord(at));
}

} // namespace message_words
