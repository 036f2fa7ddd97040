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
// Decodes a whole padded text: its length a multiple of 4 and "=" only as the final padding (one or two);
// false, with nothing decoded, for any other text.
bool Base64DecodePadded(std::string_view text, std::vector<uint8_t>& bytes);
