/*
 * Computes small effect textures from formulas and returns them as the bytes of a TGA or PVR file.
 * Each Write function fills an array of Pixel words, top row first, and hands it to TextureFile
 * for encoding. Within one texture the grey is constant and only the alpha varies, so the shapes
 * lie wholly in the transparency.
 */
#include "tools/render/EffectTextures.h"

#include "tools/vantor/PvrFileWriter.h"
#include "tools/vantor/TgaFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tools {

namespace {

// A 32-bit TGA pixel: blue, green, red, alpha from the low byte up.
uint32_t Pixel(uint8_t grey, uint8_t alpha) {
    return static_cast<uint32_t>(grey) | static_cast<uint32_t>(grey) << 8 | static_cast<uint32_t>(grey) << 16 |
           static_cast<uint32_t>(alpha) << 24;
}

// The pixels (rows top first) in the file format: a 32-bit TGA, or a PVR of R8G8B8A8 pixels.
std::string TextureFile(int width, int height, const std::vector<uint32_t>& pixels, EEffectTextureFile file) {
    if (file == EEffectTextureFile::Tga) {
        return TgaFileWriter(width, height, 32, pixels).write();
    }
    constexpr uint32_t kR8G8B8A8 = 18;
    std::string bytes;
    for (const uint32_t pixel : pixels) {
        // The word holds blue in its lowest byte, so red is taken from bit 16 first to give the
        // order red, green, blue, alpha. Shifting keeps that order whatever the machine's byte
        // order.
        for (const int shift : {16, 8, 0, 24}) {
            bytes.push_back(static_cast<char>(pixel >> shift & 0xFFu));
        }
    }
    return PvrFileWriter(static_cast<uint32_t>(width), static_cast<uint32_t>(height), kR8G8B8A8, bytes).write();
}

} // namespace

std::string WriteDecalAtlasTexture(EEffectTextureFile file) {
    constexpr int kSide = 64;
    constexpr int kCell = 16;
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide * kSide));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Cells are numbered along the rows from 0 to 15: the pixel at x 20, y 35 lies in cell
            // 2 * 4 + 1 = 9.
            const int kind = (y / kCell) * 4 + x / kCell;
            // The half moves to the pixel's centre, so offsets run evenly from -7.5 to 7.5.
            const float dx = static_cast<float>(x % kCell) + 0.5f - kCell / 2.0f;
            const float dy = static_cast<float>(y % kCell) + 0.5f - kCell / 2.0f;
            // The radius grows from 3.0 to 7.5, short of the half cell of 8, so a cell's border
            // pixels stay transparent and no dot touches its neighbour.
            const float radius = 3.0f + 0.3f * static_cast<float>(kind);
            // Beyond the radius the difference is negative; without the clamp it would wrap to a
            // wrong alpha in the cast to uint8_t.
            const float fade = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / radius, 0.0f, 1.0f);
            pixels[static_cast<size_t>(y * kSide + x)] = Pixel(24, static_cast<uint8_t>(std::lround(255.0f * fade)));
        }
    }
    return TextureFile(kSide, kSide, pixels, file);
}

std::string WriteBulletTrailTexture(EEffectTextureFile file) {
    constexpr int kWidth = 16;
    constexpr int kHeight = 64;
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The distance from the middle line, 0.9375 in column 0 and 0.0625 in columns 7 and 8,
            // gives alphas of 16 and 239. The row plays no part, so the trail is even along its
            // length.
            const float across = std::fabs((static_cast<float>(x) + 0.5f) / kWidth * 2.0f - 1.0f);
            pixels[static_cast<size_t>(y * kWidth + x)] =
                Pixel(255, static_cast<uint8_t>(std::lround(255.0f * (1.0f - across))));
        }
    }
    return TextureFile(kWidth, kHeight, pixels, file);
}

std::string WriteParticleTexture(EEffectTextureFile file) {
    constexpr int kSide = 16;
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide * kSide));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - kSide / 2.0f;
            const float dy = static_cast<float>(y) + 0.5f - kSide / 2.0f;
            // The radius is 8, while a corner pixel lies about 10.6 from the centre and so comes
            // out transparent; the four middle pixels reach an alpha of 232.
            const float fade = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / (kSide / 2.0f), 0.0f, 1.0f);
            pixels[static_cast<size_t>(y * kSide + x)] = Pixel(255, static_cast<uint8_t>(std::lround(255.0f * fade)));
        }
    }
    return TextureFile(kSide, kSide, pixels, file);
}

} // namespace tools
