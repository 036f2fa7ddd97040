#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// Writes PNG files for tests through libpng, in any colour type, bit depth and interlacing.
struct PngFileWriter {
    PngFileWriter() = default;
    PngFileWriter(uint32_t imageWidth, uint32_t imageHeight, int type, int depth, std::vector<uint16_t> imageSamples)
        : width(imageWidth), height(imageHeight), colorType(type), bitDepth(depth), samples(std::move(imageSamples)) {}

    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 2; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    // Palette entries 0xRRGGBB (colour type 3).
    std::vector<uint32_t> palette;
    // A transparency chunk: alpha per palette entry (type 3), or the one transparent grey (type 0,
    // one value) or colour (type 2, red, green, blue).
    std::vector<uint16_t> transparency;
    // Samples top row first, each pixel's channels in PNG order, each in 0 .. 2^depth - 1.
    std::vector<uint16_t> samples;

    std::string write() const;
};

} // namespace tools
