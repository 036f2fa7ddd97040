#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// Writes Windows bitmaps for tests: a 14-byte file header, an info header of 40 bytes (or the 108- and
// 124-byte forms, which hold the masks themselves), masks or palette, then the rows, bottom row first
// unless topDown (a negative height). The fields after the pixels let tests write damaged files.
struct BmpFileWriter {
    BmpFileWriter() = default;
    BmpFileWriter(int32_t imageWidth, int32_t imageHeight, uint16_t bits, std::vector<uint32_t> imagePixels)
        : width(imageWidth), height(imageHeight), bitsPerPixel(bits), pixels(std::move(imagePixels)) {}

    int32_t width = 0;
    int32_t height = 0;
    bool topDown = false;
    uint16_t bitsPerPixel = 24;
    uint32_t compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    // Entries 0x00RRGGBB, written blue, green, red, 0.
    std::vector<uint32_t> palette;
    // Red, green, blue and optionally alpha masks, written after a 40-byte info header or inside a
    // larger one.
    std::vector<uint32_t> masks;
    uint32_t infoHeaderSize = 40;
    // Pixels top row first, left to right: palette indices, or values of the depth (24-bit ones as
    // 0xRRGGBB, written blue, green, red). Run-length compression encodes the indices.
    std::vector<uint32_t> pixels;

    // Written in the header in place of the true values when set (the data stays where it belongs).
    std::optional<uint32_t> dataOffset;
    std::optional<uint32_t> imageDataSize;
    // Written as the pixel data in place of the encoded rows when set.
    std::optional<std::string> data;

    std::string write() const;
};

} // namespace tools
