#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// Writes JPEG files for tests through libjpeg: colour or greyscale, baseline or progressive.
struct JpegFileWriter {
    JpegFileWriter() = default;
    JpegFileWriter(uint32_t imageWidth, uint32_t imageHeight, int componentCount, std::vector<uint8_t> imageSamples)
        : width(imageWidth), height(imageHeight), components(componentCount), samples(std::move(imageSamples)) {}

    uint32_t width = 0;
    uint32_t height = 0;
    int components = 3; // 3 RGB, 1 grey
    int quality = 90;
    bool progressive = false;
    // Colour at half resolution each way (4:2:0), as libjpeg writes by default; else at full resolution.
    bool subsampled = true;
    // Samples top row first, each pixel's components in order.
    std::vector<uint8_t> samples;

    std::string write() const;
};

} // namespace tools
