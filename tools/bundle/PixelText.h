#pragma once

#include "tools/bsprite/SpriteSheetWriter.h"

#include <cstdint>
#include <string>

namespace tools {

// Block capitals of 5 x 7 cells painted as fills of a sprite image (A C D E F G H I J K L M N O P R S T U V W Y,
// 1 2 3 and the space; other characters leave a gap), each cell scale pixels square, one cell between characters.
// (x, y) is the top-left of the text.
void AddPixelText(SpriteSheetImage& image, const std::string& text, int32_t x, int32_t y, int32_t scale, uint32_t rgba);
// The width in pixels of the text at that scale.
int32_t PixelTextWidth(const std::string& text, int32_t scale);

} // namespace tools
