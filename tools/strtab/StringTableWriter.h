#pragma once

#include <string>
#include <vector>

namespace tools {

// The three files of one string table, as the game reads them (counts and values little-endian, 16 bits).
struct StringTableFiles {
    // The texts back to back, each ended by a 0 byte.
    std::string texts;
    // The text count, then for each text the position just past its 0 byte (where the next text starts).
    // Positions of 0xFFFF or more do not fit: they are written cut to 16 bits, and the reader then finds the
    // texts by their 0 bytes instead.
    std::string offsets;
    // The key count, then each key as its length and its bytes (no terminator). Key k names text k.
    std::string keys;
};

// The largest count a table file can state (a signed 16-bit value).
inline constexpr size_t kMaxStringTableCount = 0x7FFF;

// Writes the table of the texts and keys (keys may be fewer than texts, or none). Throws
// std::invalid_argument for no texts, more than kMaxStringTableCount texts or keys, a key longer than
// 0x7FFF bytes, or a text holding a 0 byte.
StringTableFiles WriteStringTable(const std::vector<std::string>& texts, const std::vector<std::string>& keys);

} // namespace tools
