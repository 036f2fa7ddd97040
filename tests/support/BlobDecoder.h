#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vesk::testing {

// The web-service stand-in's reading of a packed "b=" field: each character gives six bits, laid down
// from the lowest bit of each byte upwards; the bits that fill no whole byte are dropped. A character
// outside the alphabet gives false.
bool DecodeBlob(std::string_view packed, std::string_view alphabet, std::vector<uint8_t>& bytes);

} // namespace vesk::testing
