/*
 * Draws the built-in GUI font as a list of equal cells of text, '#' for ink and '.' for blank.
 * DefaultFontGlyphs renders the characters through FreeType first and then appends the icons,
 * which small shape helpers draw by hand. A glyph's place in the list is its number, so neither
 * part may skip or reorder an entry. Both parts set pixels through ink, which clips at the cell's
 * edge.
 */
#include "tools/guifont/DefaultFontGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>

namespace tools {

namespace {

using Cell = std::vector<std::string>;

constexpr int kW = kDefaultFontCellWidth;
constexpr int kH = kDefaultFontCellHeight;
constexpr unsigned kPixelSize = 13;

Cell blankCell() { return Cell(kH, std::string(kW, '.')); }

// Pixels outside the cell are dropped, so a wide glyph or a large shape is cut off instead of
// writing past the strings.
void ink(Cell& cell, int x, int y) {
    if (x >= 0 && x < kW && y >= 0 && y < kH) {
        cell[y][x] = '#';
    }
}

Cell renderCharacter(FT_Face face, unsigned code) {
    Cell cell = blankCell();
    // A character that fails to load still returns a blank cell, which keeps the glyphs after it
    // at their numbers.
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) {
        return cell;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The baseline leaves room below it for the face's descenders.
    const int baseline = kH + static_cast<int>(face->size->metrics.descender >> 6);
    // The distance in bytes between rows, which can be more than the width needs because rows are
    // padded.
    const int pitch = std::abs(bitmap.pitch);
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
        for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
            // One bit a pixel, the leftmost in the highest bit: column 10 is byte 1 under the mask
            // 0x20.
            if ((bitmap.buffer[row * pitch + (column >> 3)] & (0x80 >> (column & 7))) != 0) {
                // bitmap_top counts upwards from the baseline. A descender of -3 pixels puts the
                // baseline at row 11, and a glyph reaching 9 above it then starts at row 2.
                ink(cell, slot->bitmap_left + column, baseline - slot->bitmap_top + row);
            }
        }
    }
    return cell;
}

// Triangles pointing along (dx, dy), centred in the cell; small ones for the small cursors.
Cell arrow(int dx, int dy, int size) {
    Cell cell = blankCell();
    const int cx = kW / 2;
    const int cy = kH / 2;
    for (int i = 0; i < size; ++i) {
        // Step i is a line of 2i + 1 pixels, from the tip at 0 to the base. An upward arrow of
        // size 4 has its tip on row 5 and its base, 7 pixels wide, on row 8.
        for (int j = -i; j <= i; ++j) {
            const int along = i - size / 2;
            if (dy != 0) {
                ink(cell, cx + j, cy + (dy > 0 ? -along : along));
            } else {
                ink(cell, cx + (dx > 0 ? -along : along), cy + j);
            }
        }
    }
    return cell;
}

// An outline with both corners included; filledTop makes the top edge two rows thick.
Cell box(int x1, int y1, int x2, int y2, bool filledTop) {
    Cell cell = blankCell();
    for (int x = x1; x <= x2; ++x) {
        ink(cell, x, y1);
        ink(cell, x, y2);
        if (filledTop) {
            ink(cell, x, y1 + 1);
        }
    }
    for (int y = y1; y <= y2; ++y) {
        ink(cell, x1, y);
        ink(cell, x2, y);
    }
    return cell;
}

// The diagonal form spans columns 1 to 6 and rows 4 to 9, its second stroke mirroring the first.
// The upright form is a plus that meets at column 4, row 7.
Cell cross(bool diagonal) {
    Cell cell = blankCell();
    for (int i = 1; i < kW - 1; ++i) {
        if (diagonal) {
            ink(cell, i, 3 + i);
            ink(cell, kW - 1 - i, 3 + i);
        } else {
            ink(cell, i, kH / 2);
            ink(cell, kW / 2, kH / 2 - kW / 2 + i);
        }
    }
    return cell;
}

// Two rows thick from y down, with the first and last columns left blank.
Cell bar(int y) {
    Cell cell = blankCell();
    for (int x = 1; x < kW - 1; ++x) {
        ink(cell, x, y);
        ink(cell, x, y + 1);
    }
    return cell;
}

// A short stroke falls from (1, 7) to (3, 9) and a long one rises from there to (7, 5).
Cell check() {
    Cell cell = blankCell();
    for (int i = 0; i < 3; ++i) {
        ink(cell, 1 + i, 7 + i);
    }
    for (int i = 0; i < 5; ++i) {
        ink(cell, 3 + i, 9 - i);
    }
    return cell;
}

Cell dot() {
    Cell cell = blankCell();
    for (int y = 5; y <= 8; ++y) {
        for (int x = 2; x <= 5; ++x) {
            ink(cell, x, y);
        }
    }
    return cell;
}

Cell resizeGrip() {
    Cell cell = blankCell();
    for (int i = 0; i < kW; ++i) {
        ink(cell, kW - 1 - i, kH - 1 - (kW - 1 - i) + i - i);
        ink(cell, i, kH - 1 - i + (kW - 1 - i) - (kW - 1 - i));
    }
    return cell;
}

// The skin's icons in sprite order from 225: maximize, restore, close, minimize, cursor up, down, left,
// right, check box, drop down, small cursor up, small cursor down, radio button, more left, right, up, down,
// resize, expand, collapse, file, directory.
std::vector<Cell> icons() {
    Cell collapse = bar(kH / 2);
    // The index plus 225 is the sprite's number, so the check mark at index 8 is glyph 233.
    return {box(1, 3, 6, 10, true), box(2, 5, 6, 9, true), cross(true),     bar(10),
            arrow(0, -1, 4),        arrow(0, 1, 4),        arrow(-1, 0, 4), arrow(1, 0, 4),
            check(),                arrow(0, 1, 4),        arrow(0, -1, 3), arrow(0, 1, 3),
            dot(),                  arrow(-1, 0, 3),       arrow(1, 0, 3),  arrow(0, -1, 3),
            arrow(0, 1, 3),         resizeGrip(),          cross(false),    collapse,
            box(1, 2, 6, 11, false), box(0, 4, 7, 10, true)};
}

} // namespace

BitmapFontWriter DefaultFontGlyphs(const std::string& faceBytes) {
    BitmapFontWriter writer;
    writer.wrapWidth = 256;
    writer.squareImage = true;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (faceBytes.empty() || FT_Init_FreeType(&library) != 0) {
        return writer;
    }
    // FreeType reads from the caller's bytes without copying them, so they must last until the
    // face is released below.
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(faceBytes.data()),
                           static_cast<FT_Long>(faceBytes.size()), 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, kPixelSize);
        // Runs over codes 32 to 256, which fill glyphs 0 to 224 and leave 225 for the first icon.
        for (int k = 0; k < kDefaultFontFirstIcon; ++k) {
            writer.glyphs.push_back(renderCharacter(face, static_cast<unsigned>(32 + k)));
        }
        for (Cell& icon : icons()) {
            writer.glyphs.push_back(std::move(icon));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return writer;
}

} // namespace tools
