#pragma once

#include "tools/bsprite/SpriteSheetWriter.h"

#include <cstdint>
#include <functional>

namespace tools {

// How one character of a font sheet is cut: its module's width and its frame-module's x offset.
struct FontSheetGlyph {
    int16_t width = 0;
    int16_t offsetX = 0;
};

// The font sheet of a language's code-point table (the game's language number): one module per code point
// on image 0 ("font.png"), each placed by a frame-module of frame 0 in table order, so frame-module i draws
// the table's entry i. Every glyph is `height` tall; glyph(code) gives its width and offset.
SpriteSheet FontSheet(int32_t language, int16_t height, const std::function<FontSheetGlyph(uint32_t)>& glyph);

// Where the module of glyph i sits on the sheet's image: a grid of 16 x 16 cells, 64 to a row.
int16_t FontSheetCellX(int glyph);
int16_t FontSheetCellY(int glyph);

} // namespace tools
