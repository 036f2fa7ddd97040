/*
 * Fills 8-bit RGBA pictures, shrinks them step by step into a mip chain and serialises the levels
 * as a PVR texture. MakeMipChain's result can go straight to WritePvrTexture, which stores the
 * pixel bytes largest level first.
 */
#include "tools/textures/RgbaImage.h"

#include "tools/vantor/PvrFileWriter.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

uint8_t ToByte(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

RgbaImage HalfSize(const RgbaImage& image) {
    RgbaImage half(std::max(image.width / 2, 1u), std::max(image.height / 2, 1u));
    for (uint32_t y = 0; y < half.height; ++y) {
        for (uint32_t x = 0; x < half.width; ++x) {
            // Clamping lets a side of 1 read its only pixel twice. With an odd side above 1 the
            // last column or row is left out: width 3 uses columns 0 and 1.
            const uint32_t x0 = std::min(2 * x, image.width - 1);
            const uint32_t x1 = std::min(2 * x + 1, image.width - 1);
            const uint32_t y0 = std::min(2 * y, image.height - 1);
            const uint32_t y1 = std::min(2 * y + 1, image.height - 1);
            for (int c = 0; c < 4; ++c) {
                const int sum = image.At(x0, y0)[c] + image.At(x1, y0)[c] + image.At(x0, y1)[c] + image.At(x1, y1)[c];
                // Adding 2 rounds to nearest, so a sum of 6 gives 2 and not 1.
                half.At(x, y)[c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

} // namespace

void RgbaImage::SetColor(uint32_t x, uint32_t y, float red, float green, float blue) {
    uint8_t* pixel = At(x, y);
    pixel[0] = ToByte(red);
    pixel[1] = ToByte(green);
    pixel[2] = ToByte(blue);
    pixel[3] = 255;
}

std::vector<RgbaImage> MakeMipChain(const RgbaImage& image) {
    std::vector<RgbaImage> levels{image};
    while (levels.back().width > 1 || levels.back().height > 1) {
        levels.push_back(HalfSize(levels.back()));
    }
    return levels;
}

// Needs at least one level, because the first supplies the size in the header.
std::string WritePvrTexture(const std::vector<RgbaImage>& levels) {
    constexpr uint32_t kR8G8B8A8 = 18;
    constexpr uint32_t kMipMaps = 0x100;
    std::string data;
    for (const RgbaImage& level : levels) {
        data.append(reinterpret_cast<const char*>(level.pixels.data()), level.pixels.size());
    }
    const bool chain = levels.size() > 1;
    PvrFileWriter file(levels.front().width, levels.front().height, kR8G8B8A8 | (chain ? kMipMaps : 0u),
                       std::move(data));
    // Counts only the levels after the first, so a single image gives 0.
    file.mipMapCount = static_cast<uint32_t>(levels.size() - 1);
    file.bitsPerPixel = 32;
    return file.write();
}

} // namespace tools
