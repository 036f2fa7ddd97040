#pragma once

#include <cstdint>

// Decodes the UTF-8 character of the 0-terminated text at the byte position and moves the position past it,
// by the lead byte alone (continuation bytes are not checked): 1 to 4 bytes; a stray continuation byte or a
// lead byte of 0xF8 and above gives 0xFFFD and moves 1. A sequence cut short by the terminator gives 0xFFFD
// and stops at the terminator. The language is not used.
uint32_t DecodeUtf8Char(const char* text, int& position, int language);

// The game's language; English (0) before the game exists.
int32_t CurrentTextLanguage();

// While the game's language is French, the accented capitals that the fonts draw plain: A (0xC0, 0xC1, 0xC3,
// 0xC4), C (0xC7), E (0xC8 to 0xCA), I (0xCC, 0xCD), O (0xD3 to 0xD6) and U (0xDA to 0xDC). Any other code
// point, and every one in another language, comes back as it is.
uint32_t FoldFrenchCapital(uint32_t code);
