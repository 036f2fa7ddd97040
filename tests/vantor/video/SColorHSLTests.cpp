/*
 * Runs SColorHSL::toRGB over a grid of nine hues, three saturations and three lightnesses, and
 * compares each result with referenceRGB, a second conversion written on a different formula. The
 * grid goes through a colour that already holds other values, so it also shows that the three
 * channels are overwritten while alpha stays. Because both sides truncate to bytes by different
 * routes, channels may differ by one; pure red at hue 0 is then compared exactly.
 */
#include "vantor/video/SColorHSL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using vantor::video::SColor;
using vantor::video::SColorHSL;

// The textbook conversion with the hue in degrees (chroma and the second-largest component), truncated to bytes.
SColor referenceRGB(float hueRadians, float saturation, float lightness, uint32_t alpha) {
    // fmod keeps the sign of its input, so a hue of -pi/2 arrives here as -90 and needs the
    // correction below to become 270, which falls into sector 4.
    float degrees = std::fmod(hueRadians * 180.0f / std::numbers::pi_v<float>, 360.0f);
    if (degrees < 0.0f) {
        degrees += 360.0f;
    }
    const float chroma = (1.0f - std::fabs(2.0f * lightness - 1.0f)) * saturation;
    const float second = chroma * (1.0f - std::fabs(std::fmod(degrees / 60.0f, 2.0f) - 1.0f));
    const float base = lightness - chroma / 2.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // Each sector spans 60 degrees. Hue pi/2 is 90 degrees, so 1.5 picks case 1; with saturation 1
    // and lightness 0.5, chroma is 1, second 0.5 and base 0, giving about (127, 255, 0).
    switch (static_cast<int>(degrees / 60.0f)) {
    case 0: r = chroma; g = second; break;
    case 1: r = second; g = chroma; break;
    case 2: g = chroma; b = second; break;
    case 3: g = second; b = chroma; break;
    case 4: r = second; b = chroma; break;
    default: r = chroma; b = second; break;
    }
    // The level is clamped before the cast because converting a negative float to an unsigned
    // integer is undefined.
    const auto byte = [](float level) { return static_cast<uint32_t>(std::fmin(std::fmax(level, 0.0f), 1.0f) * 255.0f); };
    return SColor(byte(r + base), byte(g + base), byte(b + base), alpha);
}

TEST(SColorHSLTest, HuesInRadiansMatchTheTextbookConversionAndKeepAlpha) {
    constexpr float kPi = std::numbers::pi_v<float>;
    const float hues[] = {0.0f, kPi / 3.0f, kPi / 2.0f, 2.0f, kPi, 4.0f, 3.0f * kPi / 2.0f, 5.9f, -kPi / 2.0f};
    const float saturations[] = {1.0f, 0.5f, 0.0f};
    const float lightnesses[] = {0.5f, 0.25f, 0.8f};
    for (const float hue : hues) {
        for (const float saturation : saturations) {
            for (const float lightness : lightnesses) {
                SCOPED_TRACE(testing::Message() << hue << " " << saturation << " " << lightness);
                SColor color(9, 9, 9, 77);
                SColorHSL(hue, saturation, lightness).toRGB(color);
                const SColor expected = referenceRGB(hue, saturation, lightness, 77);
                // The two formulas round the same level differently by at most one step.
                EXPECT_NEAR(color.getRed(), expected.getRed(), 1.0);
                EXPECT_NEAR(color.getGreen(), expected.getGreen(), 1.0);
                EXPECT_NEAR(color.getBlue(), expected.getBlue(), 1.0);
                EXPECT_EQ(color.getAlpha(), 77u);
            }
        }
    }
    // The default colour's alpha is left alone by toRGB, which is why 0 is expected for it below.
    SColor red;
    SColorHSL(0.0f, 1.0f, 0.5f).toRGB(red);
    EXPECT_EQ(red, SColor(255, 0, 0, 0));
}

} // namespace
