#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// Writes bitmap fonts for tests, in both forms the GUI reads.
//
// The marked image: glyph k (the character 32 + k) is drawn from its rows of '#' (ink) and '.' (paper) with
// a one-pixel margin; its upper-left marker sits at the margin's upper-left pixel and its lower-right
// marker just past its lower-right one, so the glyph's rectangle is (x, 0, x + width + 1, height + 1).
// Pixel 0 is glyph 0's upper-left marker, pixel 1 holds the lower-right marker colour as the key and pixel
// 2 the background. Glyph 0 must be at least one column wide.
struct BitmapFontWriter {
    std::vector<std::vector<std::string>> glyphs;
    uint32_t upperLeftColor = 0xFF0000; // 0xRRGGBB
    uint32_t lowerRightColor = 0x00FF00;
    uint32_t backgroundColor = 0x000000;
    uint32_t inkColor = 0xFFFFFF;
    // When positive, glyphs wrap onto a new band (as tall as the tallest glyph and its margins) before they
    // would pass this width; squareImage pads the picture to a square power-of-two side, as drivers
    // without non-square textures need.
    int32_t wrapWidth = 0;
    bool squareImage = false;
    // Left unpaired at the end of the first row when set: an upper-left marker without its lower-right one.
    bool extraUpperLeft = false;

    int32_t imageWidth() const;
    int32_t imageHeight() const;
    // The pixels, top row first, each 0xFFRRGGBB.
    std::vector<uint32_t> pixels() const;
    // The pixels as a 24-bit Windows bitmap.
    std::string writeBmp() const;
    // The pixels as a 4-bit Windows bitmap over a palette of the four colours (markers, background, ink).
    std::string writeIndexedBmp() const;

    // Upper-left corner of each glyph's rectangle.
    std::vector<std::pair<int32_t, int32_t>> placements() const;

    // The XML form: pages, then characters, each attribute written only when given.
    struct Page {
        std::string fileName;
        int32_t index = 0;
        std::optional<std::string> hasAlpha;
    };
    struct Character {
        std::optional<std::string> c; // UTF-8 text of the "c" attribute
        std::string r;                // the rectangle as written, "x1, y1, x2, y2"
        int32_t u = 0;
        int32_t o = 0;
        int32_t i = 0;
    };
    static std::string writeXml(const std::vector<Page>& pages, const std::vector<Character>& characters);

private:
    int32_t bandHeight() const;
    int32_t usedHeight() const;
};

} // namespace tools
