#pragma once

#include <cstdint>

namespace vantor::video {

// A 32-bit colour: red in bits 0 to 7, green 8 to 15, blue 16 to 23, alpha 24 to 31, so that its
// bytes in memory read red, green, blue, alpha.
class SColor {
public:
    uint32_t color = 0;

    constexpr SColor() = default;
    constexpr explicit SColor(uint32_t value) : color(value) {}
    // Channels 0 to 255, each cut to its low 8 bits.
    constexpr SColor(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
        : color((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16 | (alpha & 0xFF) << 24) {}

    constexpr bool operator==(const SColor& other) const = default;

    constexpr uint32_t getRed() const { return color & 0xFF; }
    constexpr uint32_t getGreen() const { return (color >> 8) & 0xFF; }
    constexpr uint32_t getBlue() const { return (color >> 16) & 0xFF; }
    constexpr uint32_t getAlpha() const { return color >> 24; }
};

} // namespace vantor::video
