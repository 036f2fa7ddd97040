#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// Writes TGA files for tests: the 18-byte header, the image ID, a colour map of zero bytes when one is
// declared, the pixels (run-length encoded for type 10) and, unless left out, the version-2 footer.
struct TgaFileWriter {
    TgaFileWriter() = default;
    TgaFileWriter(uint16_t imageWidth, uint16_t imageHeight, uint8_t depth, std::vector<uint32_t> imagePixels)
        : width(imageWidth), height(imageHeight), pixelDepth(depth), pixels(std::move(imagePixels)) {}

    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t imageType = 2; // 2 true colour, 3 grey, 10 run-length true colour
    uint8_t pixelDepth = 32;
    uint8_t descriptor = 0x28; // bit 0x20: rows stored top row first
    std::string imageId;
    uint8_t colorMapType = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntrySize = 0;
    bool footer = true;
    // Pixel values in the order the rows are stored, each written little-endian in depth / 8 bytes.
    std::vector<uint32_t> pixels;

    std::string write() const;
};

// Type-10 packets of the pixels: runs of two or more equal pixels as run packets, other stretches as
// raw packets, at most 128 pixels a packet.
std::string EncodeTgaRunLength(const std::vector<uint32_t>& pixels, uint32_t bytesPerPixel);

} // namespace tools
