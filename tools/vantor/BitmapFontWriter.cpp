/*
 * Lays glyphs out in bands, paints them with coloured corner markers and returns the picture as a
 * bitmap, or formats a font description as XML. The size methods and pixels take their positions
 * from placements, computed afresh on each call, so the buffer's size and the marks in it agree.
 * pixels yields the finished colours, and writeBmp and writeIndexedBmp only convert them for
 * BmpFileWriter. writeXml is static and uses none of the glyph state.
 */
#include "tools/vantor/BitmapFontWriter.h"

#include "tools/vantor/BmpFileWriter.h"

#include <algorithm>

namespace tools {

namespace {

// The first row sets the width of the whole glyph. pixels reads that many characters from each
// row, so no row may be shorter.
int32_t glyphWidth(const std::vector<std::string>& rows) {
    return rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
}

std::string escaped(const std::string& text) {
    std::string out;
    // A single pass over the input, so the ampersands of the inserted entities are not escaped
    // again. An apostrophe or '>' may stand as it is inside a double-quoted attribute.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::vector<std::pair<int32_t, int32_t>> BitmapFontWriter::placements() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    int32_t x = 0;
    int32_t y = 0;
    const int32_t band = bandHeight();
    for (const std::vector<std::string>& glyph : glyphs) {
        const int32_t width = glyphWidth(glyph) + 2;
        // The x > 0 test keeps a glyph wider than wrapWidth from leaving an empty band before it.
        // With wrapWidth 10, glyphs 3 and 4 wide take 5 and 6 pixels; 5 + 6 passes 10, so the
        // second goes to (0, band).
        if (wrapWidth > 0 && x > 0 && x + width > wrapWidth) {
            x = 0;
            y += band;
        }
        out.emplace_back(x, y);
        x += width;
    }
    return out;
}

int32_t BitmapFontWriter::bandHeight() const {
    std::size_t height = 0;
    for (const std::vector<std::string>& glyph : glyphs) {
        height = std::max(height, glyph.size());
    }
    // Adds the margin rows above and below: a tallest glyph of 5 rows gives 7, and no glyphs at
    // all give 2.
    return static_cast<int32_t>(height) + 2;
}

namespace {
int32_t powerOfTwoAtLeast(int32_t n) {
    int32_t side = 1;
    while (side < n) {
        side <<= 1;
    }
    return side;
}
} // namespace

int32_t BitmapFontWriter::imageWidth() const {
    int32_t width = 0;
    const auto places = placements();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        width = std::max(width, places[i].first + glyphWidth(glyphs[i]) + 2);
    }
    // Makes room for the unpaired marker, which pixels puts just past the last glyph's cell.
    if (extraUpperLeft) {
        width += 1;
    }
    // pixels writes its keys at x 1 and x 2, so even a font without glyphs needs three columns.
    width = std::max(width, 3);
    // The side has to cover the height as well: 40 wide by 70 high gives 128.
    return squareImage ? powerOfTwoAtLeast(std::max(width, usedHeight())) : width;
}

int32_t BitmapFontWriter::usedHeight() const {
    const auto places = placements();
    // y never decreases in placements, so the last glyph lies in the lowest band.
    return (places.empty() ? 0 : places.back().second) + bandHeight();
}

int32_t BitmapFontWriter::imageHeight() const {
    if (!squareImage) {
        return usedHeight();
    }
    return imageWidth();
}

std::vector<uint32_t> BitmapFontWriter::pixels() const {
    const int32_t width = imageWidth();
    const int32_t height = imageHeight();
    std::vector<uint32_t> out(static_cast<std::size_t>(width) * height, 0xFF000000u | backgroundColor);
    const auto at = [&](int32_t x, int32_t y) -> uint32_t& { return out[static_cast<std::size_t>(y) * width + x]; };
    const auto places = placements();
    int32_t endX = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const std::vector<std::string>& glyph = glyphs[i];
        const auto [x, y] = places[i];
        const int32_t glyphW = glyphWidth(glyph);
        for (std::size_t row = 0; row < glyph.size(); ++row) {
            for (int32_t column = 0; column < glyphW; ++column) {
                if (glyph[row][column] == '#') {
                    // A glyph 3 wide and 5 high at (0, 0) gets its ink in columns 1 to 3 and rows
                    // 1 to 5, and its lower-right marker at (4, 6).
                    at(x + 1 + column, y + static_cast<int32_t>(row) + 1) = 0xFF000000u | inkColor;
                }
            }
        }
        at(x, y) = 0xFF000000u | upperLeftColor;
        at(x + glyphW + 1, y + static_cast<int32_t>(glyph.size()) + 1) = 0xFF000000u | lowerRightColor;
        endX = x + glyphW + 2;
    }
    if (extraUpperLeft) {
        at(endX, places.empty() ? 0 : places.back().second) = 0xFF000000u | upperLeftColor;
    }
    // The keys: pixel 1 names the lower-right colour (the reader turns it into background) and pixel 2 the
    // background; both lie in glyph 0's top margin.
    at(1, 0) = 0xFF000000u | lowerRightColor;
    at(2, 0) = 0xFF000000u | backgroundColor;
    return out;
}

std::string BitmapFontWriter::writeBmp() const {
    std::vector<uint32_t> rgb = pixels();
    for (uint32_t& pixel : rgb) {
        pixel &= 0xFFFFFF;
    }
    return BmpFileWriter(imageWidth(), imageHeight(), 24, std::move(rgb)).write();
}

std::string BitmapFontWriter::writeIndexedBmp() const {
    const std::vector<uint32_t> palette = {upperLeftColor, lowerRightColor, backgroundColor, inkColor};
    std::vector<uint32_t> indices = pixels();
    for (uint32_t& pixel : indices) {
        // The palette position becomes the pixel value, so the default ink gives 3. Where two
        // colours are equal, the earlier entry is used.
        pixel = static_cast<uint32_t>(std::find(palette.begin(), palette.end(), pixel & 0xFFFFFF) - palette.begin());
    }
    BmpFileWriter writer(imageWidth(), imageHeight(), 4, std::move(indices));
    writer.palette = palette;
    return writer.write();
}

std::string BitmapFontWriter::writeXml(const std::vector<Page>& pages, const std::vector<Character>& characters) {
    std::string xml = "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n";
    for (const Page& page : pages) {
        xml += "  <Texture index=\"" + std::to_string(page.index) + "\" filename=\"" + escaped(page.fileName) + "\"";
        if (page.hasAlpha) {
            xml += " hasAlpha=\"" + escaped(*page.hasAlpha) + "\"";
        }
        xml += " />\n";
    }
    for (const Character& character : characters) {
        xml += "  <c";
        if (character.c) {
            xml += " c=\"" + escaped(*character.c) + "\"";
        }
        xml += " r=\"" + escaped(character.r) + "\" u=\"" + std::to_string(character.u) + "\" o=\"" +
               std::to_string(character.o) + "\" i=\"" + std::to_string(character.i) + "\" />\n";
    }
    xml += "</font>\n";
    return xml;
}

} // namespace tools
