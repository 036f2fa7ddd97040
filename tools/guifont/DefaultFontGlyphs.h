#pragma once

#include "tools/vantor/BitmapFontWriter.h"

#include <string>

namespace tools {

// The GUI's built-in font: characters 32 to 256 of a monospaced TrueType face rendered one bit deep at a
// fixed cell, followed by the skin's 22 icons (glyphs 225 to 246), every glyph the cell's size. Empty when
// the face cannot be read.
BitmapFontWriter DefaultFontGlyphs(const std::string& faceBytes);

// The number of glyphs it draws and the cell it draws them in.
inline constexpr int kDefaultFontGlyphCount = 247;
inline constexpr int kDefaultFontFirstIcon = 225;
inline constexpr int kDefaultFontCellWidth = 8;
inline constexpr int kDefaultFontCellHeight = 14;

} // namespace tools
