#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor::io {

// The scrambling of checksum files, shared by the engine that reads them and the tool that writes
// them. A checksum file is a text of records "text name checksum" followed by the marker, scrambled
// byte by byte with a key stream drawn from the caller's key. Scrambling twice with one key gives
// the text back.

// The last six bytes of every descrambled checksum file.
inline constexpr char kChecksumListMarker[] = "VKCRCL";
inline constexpr std::size_t kChecksumListMarkerSize = sizeof(kChecksumListMarker) - 1;
static_assert(kChecksumListMarkerSize == 6);

// Scrambles or descrambles the bytes in place.
inline void scrambleChecksumList(uint8_t* bytes, std::size_t size, int32_t key) {
    // A 32-bit linear congruential generator (Numerical Recipes' constants) seeded by the key; each
    // byte takes the top byte of the next state.
    uint32_t state = static_cast<uint32_t>(key) ^ 0x5A17C3E9u;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(bytes[i] ^ (state >> 24));
    }
}

} // namespace vantor::io
