#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tools {

// Writes legacy PVR texture files for tests: the 52-byte header ("PVR!") and the data as given (each
// surface's levels, surface after surface).
struct PvrFileWriter {
    PvrFileWriter() = default;
    PvrFileWriter(uint32_t imageWidth, uint32_t imageHeight, uint32_t headerFlags, std::string surfaceData)
        : width(imageWidth), height(imageHeight), flags(headerFlags), data(std::move(surfaceData)) {}

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipMapCount = 0;
    uint32_t flags =
        0; // pixel type in bits 0-7; 0x100 mip-maps, 0x200 twiddled, 0x1000 cube, 0x4000 volume, 0x8000 alpha
    uint32_t bitsPerPixel = 0;
    uint32_t surfaceCount = 1;
    // Bytes of one surface; the data's size divided by the surfaces (6 for a cube map) when not set.
    std::optional<uint32_t> dataSize;
    std::string data;

    std::string write() const;
};

} // namespace tools
