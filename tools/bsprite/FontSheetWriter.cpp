/*
 * Lays a language's characters out on a grid and lists, for each, where to cut it and how to place
 * it.
 */
#include "tools/bsprite/FontSheetWriter.h"

#include "src/HUD/FontCodePoints.h"

#include <algorithm>

namespace tools {

namespace {
constexpr int kCell = 16;
constexpr int kCellsPerRow = 64;
// A frame's entry count is one byte; the glyphs past it are reached by their frame-module index.
constexpr size_t kMaxFrameEntries = 255;
} // namespace

int16_t FontSheetCellX(int glyph) {
    // Glyph 70 is in column 70 % 64 = 6, so x is 96; its row 70 / 64 = 1 puts y at 16.
    return static_cast<int16_t>(glyph % kCellsPerRow * kCell);
}

int16_t FontSheetCellY(int glyph) {
    return static_cast<int16_t>(glyph / kCellsPerRow * kCell);
}

SpriteSheet FontSheet(int32_t language, int16_t height, const std::function<FontSheetGlyph(uint32_t)>& glyph) {
    const FontCodePoints::STable table = FontCodePoints::TableOf(language);
    SpriteSheet sheet;
    sheet.images = {"font.png"};
    for (size_t i = 0; i < table.count; ++i) {
        const FontSheetGlyph cut = glyph(table.codes[i]);
        const int index = static_cast<int>(i);
        sheet.modules.push_back({FontSheetCellX(index), FontSheetCellY(index), cut.width, height});
        sheet.frameModules.push_back({static_cast<uint16_t>(i), cut.offsetX, 0, 0});
    }
    // Capped before the cast: 300 glyphs store 255, where the bare cast would store 44.
    sheet.frames.push_back({static_cast<uint8_t>(std::min(table.count, kMaxFrameEntries)), 0, 0});
    return sheet;
}

} // namespace tools
