#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vesk::tools {

// Writes bytes as the e-commerce server's base64-style text, with the alphabet the library decodes
// (bkwebtools/source/WebBase64Alphabet.h): each three bytes give four symbols, the first symbol holding
// the low six bits of the little-endian 24-bit group; a final byte gives two symbols, a final pair three.
// With padding, '=' fills the last group to four symbols.
std::string WriteWebBase64(const uint8_t* bytes, std::size_t length, bool padding = false);

} // namespace vesk::tools
