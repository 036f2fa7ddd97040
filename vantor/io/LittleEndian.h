/*
 * Builds and splits integers byte by byte with shifts, so neither the host's byte order nor the
 * pointer's alignment matters. The caller must supply a buffer of the full width.
 */
#pragma once

#include <cstdint>

namespace vantor::io {

// Numbers of archive and image file headers, stored little-endian whatever the machine.
inline uint16_t readLittleEndian16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t readLittleEndian32(const uint8_t* bytes) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // reach the sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline uint64_t readLittleEndian64(const uint8_t* bytes) {
    return static_cast<uint64_t>(readLittleEndian32(bytes)) |
           (static_cast<uint64_t>(readLittleEndian32(bytes + 4)) << 32);
}

inline void writeLittleEndian32(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

} // namespace vantor::io
