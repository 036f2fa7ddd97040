#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// An 8-bit RGBA picture, rows top first, as the texture writers make and the PVR files hold it.
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels; // red, green, blue, alpha per pixel

    RgbaImage() = default;
    RgbaImage(uint32_t imageWidth, uint32_t imageHeight)
        : width(imageWidth), height(imageHeight), pixels(static_cast<size_t>(imageWidth) * imageHeight * 4, 255) {}

    uint8_t* At(uint32_t x, uint32_t y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* At(uint32_t x, uint32_t y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    // Sets a pixel from channel values in 0..1 (clamped), opaque.
    void SetColor(uint32_t x, uint32_t y, float red, float green, float blue);
};

// The image and its mip levels down to 1 x 1, each level the 2 x 2 box average of the one before (a side of 1
// stays 1).
std::vector<RgbaImage> MakeMipChain(const RgbaImage& image);

// A PVR texture of R8G8B8A8 pixels holding the levels as given (with the mip-map flag when there are several;
// they must then be a whole chain, as MakeMipChain gives).
std::string WritePvrTexture(const std::vector<RgbaImage>& levels);

} // namespace tools
