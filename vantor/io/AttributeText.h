#pragma once

#include "vantor/core/stringc.h"

#include <cstddef>
#include <cstdint>

// The text forms of attribute values. They are a file format (attribute XML, scene and GUI files),
// so every rule here is fixed: integers as "%d", floats as "%g" (six significant digits), bytes as
// lower-case hexadecimal pairs, and narrow/wide conversion character by character.
namespace vantor::io {

// Each wide character keeps its low 8 bits; a null text is empty.
core::stringc narrowText(const wchar_t* text);
core::stringc narrowText(const core::stringw& text);
// Each byte is taken as a signed 8-bit value, so 0x80 to 0xFF become negative characters.
core::stringw widenText(const char* text);
core::stringw widenText(const core::stringc& text);

// Copies the text and a terminator into a buffer of size characters, cut to fit; with size 0
// nothing is written.
void copyText(const core::stringc& text, char* buffer, std::size_t size);
void copyText(const core::stringw& text, wchar_t* buffer, std::size_t size);

// "%d".
core::stringc formatInt(int32_t value);
// printf's general format with precision 6, as a text stream writes a float by default.
core::stringc formatFloat(float value);

// Leading white space, an optional sign and decimal digits, as the C library's atoi reads them; no
// digits give 0 and values beyond 32 bits give the nearest limit. A null text gives 0.
int32_t parseInt(const char* text);
// vantor::core::fast_atof_move of the text; a null text gives 0.
float parseFloat(const char* text);

// Toward zero; beyond the 32-bit range the nearest limit, NaN 0.
int32_t truncateToInt(float value);

// Two lower-case hexadecimal digits per byte, high nibble first; no bytes (or a negative count) give
// the empty text.
core::stringc encodeHex(const void* bytes, int32_t count);
// Zeroes the first maxLength bytes of out, then decodes pairs of digits into them until maxLength
// bytes are written or the text ends; a digit other than 0-9 and a-f counts as 0, and a lone last
// digit gives its high nibble. Nothing is written when maxLength is 0 or less.
void decodeHex(const core::stringc& text, void* out, int32_t maxLength);

} // namespace vantor::io
