/*
 * Draws text as rectangles from a small built-in table of letter shapes, with no font file.
 * AddPixelText looks each character up and adds fills to the image for the cells marked '#', and
 * PixelTextWidth measures a text by the same advance, so a caller can align it before drawing.
 * Both count characters and not glyphs found, which keeps them in step for characters the table
 * lacks.
 */
#include "tools/bundle/PixelText.h"

namespace tools {

namespace {

struct SGlyph {
    char character;
    const char* rows[7];
};

constexpr SGlyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "    #", "    #", "    #", "    #", "#   #", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
};

// Must equal the length of every row string above, as the drawing loop indexes the rows by it
// without checking for their end.
constexpr int32_t kGlyphColumns = 5;
constexpr int32_t kAdvance = kGlyphColumns + 1;

// The match is exact, so a lower-case letter finds nothing and gives null, as the space does.
const SGlyph* GlyphOf(char character) {
    for (const SGlyph& glyph : kGlyphs) {
        if (glyph.character == character) {
            return &glyph;
        }
    }
    return nullptr;
}

} // namespace

void AddPixelText(SpriteSheetImage& image, const std::string& text, int32_t x, int32_t y, int32_t scale,
                  uint32_t rgba) {
    for (size_t index = 0; index < text.size(); ++index) {
        const SGlyph* glyph = GlyphOf(text[index]);
        if (glyph == nullptr) {
            continue;
        }
        // The place comes from the character's index, so a skipped one still takes its six cells:
        // at x = 10 and scale 2, the second character starts at 22 whatever the first was. The
        // index is cast before multiplying to keep the sum signed, which lets x be negative.
        const int32_t left = x + static_cast<int32_t>(index) * kAdvance * scale;
        for (int32_t row = 0; row < 7; ++row) {
            // One fill per run of cells in the row.
            for (int32_t column = 0; column < kGlyphColumns;) {
                if (glyph->rows[row][column] != '#') {
                    ++column;
                    continue;
                }
                // The cell at column is marked, so end moves at least one past it and the loop
                // always advances. The top row of 'H' gives two fills one cell wide, its middle
                // row a single fill of five.
                int32_t end = column;
                while (end < kGlyphColumns && glyph->rows[row][end] == '#') {
                    ++end;
                }
                image.fills.push_back({left + column * scale, y + row * scale, (end - column) * scale, scale, rgba});
                column = end;
            }
        }
    }
}

int32_t PixelTextWidth(const std::string& text, int32_t scale) {
    // The gap after the last character is not counted: three characters at scale 2 take (3 * 6 -
    // 1) * 2 = 34 pixels. An empty text is handled apart, as the formula would give a negative
    // width.
    return text.empty() ? 0 : (static_cast<int32_t>(text.size()) * kAdvance - 1) * scale;
}

} // namespace tools
