#pragma once

#include "vantor/core/stringc.h"

#include <cstddef>
#include <cstdint>

class CFont;

// Wrapping, truncation and the scrolling ticker, done the same way for every font on top of its own
// GetTextSizeRange and DrawString. What differs between the fonts comes in the rules.
struct STextLayoutRules {
    // Spacing that the width of a word's last character includes (unscaled); wrapping allows it past the limit.
    float trailingAllowance = 0.0f;
    // Bytes of an inline escape opening at the text (0: none); escapes are copied unmeasured and unbroken.
    int (*escapeLength)(const char* at) = nullptr;
    // '|' takes no width when a text is cut.
    bool barHasNoWidth = false;
    // Ticker speed in pixels per millisecond.
    float scrollSpeed = 0.0f;
    // The ticker rounds the text width up to an even number and tests the fit against the anchor side.
    bool trueTypeTicker = false;
};

// Copies source into destination (capacity bytes, terminator included) with line breaks so that no line is
// wider than width, breaking at the separator and at '|' (not before "!,.:;?"), and in Korean and Chinese
// between any two characters. A word wider than width stands alone. Never writes past the capacity: a text
// that does not fit is cut, always terminated.
void WrapFontText(CFont& font, const STextLayoutRules& rules, const char* source, char* destination, size_t capacity,
                  int width, char separator);

// Draws the first line of the text, cut and ended with "..." when wider than maxWidth (below 1: DrawString).
uint32_t DrawFontStringTruncated(CFont& font, const STextLayoutRules& rules, const char* text, int x, int y, int anchor,
                                 int alpha, int first, int end, const char* caret, int maxWidth);

// Draws the text in the span left..right; a text that does not fit there scrolls as a repeating ticker by the
// time. SpriteClipRect is narrowed to the span meanwhile and restored.
uint32_t DrawFontStringScrolling(CFont& font, const STextLayoutRules& rules, const vantor::core::stringc& text, int x,
                                 int y, int anchor, int64_t timeMs, int left, int right, int alpha, int first, int end,
                                 const char* caret);
