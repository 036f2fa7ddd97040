#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Standard base64 (the RFC 4648 alphabet, "=" padding), the one codec of the program.
std::string Base64Encode(const uint8_t* bytes, size_t length);
std::string Base64Encode(std::string_view text);
// Decodes up to the first "=" (or the end); skips no whitespace, and a character outside the alphabet
// counts as 0. A trailing group of one character gives no byte.
std::vector<uint8_t> Base64Decode(std::string_view text);
