#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tools {

// Writes DirectDraw Surface files for tests: "DDS ", the 124-byte header and the data as given (each
// face's levels, face after face). Every header field can be set, so tests can write damaged files.
struct DdsFileWriter {
    DdsFileWriter() = default;
    DdsFileWriter(uint32_t imageWidth, uint32_t imageHeight, std::string imageData)
        : width(imageWidth), height(imageHeight), data(std::move(imageData)) {}

    uint32_t headerSize = 124;
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000; // caps, height, width, pixel format
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitchOrLinearSize = 0;
    uint32_t depth = 0;
    uint32_t mipMapCount = 0;
    uint32_t pixelFormatSize = 32;
    uint32_t pixelFormatFlags = 0;
    std::string fourCC; // four characters, with pixel-format flag 0x4
    uint32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    uint32_t caps = 0x1000;
    uint32_t caps2 = 0;
    std::string data;

    std::string write() const;
};

} // namespace tools
