/*
 * Converts a hue, saturation and lightness colour to bytes. toRGB derives the lowest and highest
 * channel level, channel samples one curve a third of a turn apart for red, green and blue, and
 * toByte clamps each level.
 */
#include "vantor/video/SColorHSL.h"

#include <numbers>

namespace vantor::video {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kThirdPi = std::numbers::pi_v<float> / 3.0f;

// One channel's level at the hue angle (radians), brought into [0, 2 pi] first.
float channel(float rm1, float rm2, float hue) {
    // One turn at most is added or taken, enough for a hue of 0 to 2 pi shifted by a third of a
    // turn.
    if (hue < 0.0f) {
        hue += kTwoPi;
    } else if (hue > kTwoPi) {
        hue -= kTwoPi;
    }
    if (hue < kThirdPi) {
        return rm1 + (rm2 - rm1) * hue / kThirdPi;
    }
    if (hue < std::numbers::pi_v<float>) {
        return rm2;
    }
    if (hue < 4.0f * kThirdPi) {
        return rm1 + (rm2 - rm1) * (4.0f * kThirdPi - hue) / kThirdPi;
    }
    return rm1;
}

uint32_t toByte(float level) {
    const float value = level * 255.0f;
    if (value <= 0.0f) {
        return 0;
    }
    // The fraction is cut: 0.5 gives 127.5, stored as 127.
    return value >= 255.0f ? 255 : static_cast<uint32_t>(value);
}

} // namespace

void SColorHSL::toRGB(SColor& color) const {
    const uint32_t alpha = color.getAlpha();
    if (Saturation == 0.0f) {
        const uint32_t grey = toByte(Luminance);
        color = SColor(grey, grey, grey, alpha);
        return;
    }
    // Hue 0, saturation 1, lightness 0.5 gives rm2 1 and rm1 0, hence pure red.
    const float rm2 = Luminance <= 0.5f ? Luminance * (1.0f + Saturation)
                                        : Luminance + Saturation - Luminance * Saturation;
    const float rm1 = 2.0f * Luminance - rm2;
    color = SColor(toByte(channel(rm1, rm2, Hue + 2.0f * kThirdPi)), toByte(channel(rm1, rm2, Hue)),
                   toByte(channel(rm1, rm2, Hue - 2.0f * kThirdPi)), alpha);
}

} // namespace vantor::video
