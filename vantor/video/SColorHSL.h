#pragma once

#include "vantor/video/SColor.h"

namespace vantor::video {

// A colour as hue (radians), saturation and lightness (0 to 1).
class SColorHSL {
public:
    float Hue = 0.0f;
    float Saturation = 0.0f;
    float Luminance = 0.0f;

    constexpr SColorHSL() = default;
    constexpr SColorHSL(float hue, float saturation, float luminance)
        : Hue(hue), Saturation(saturation), Luminance(luminance) {}

    // Writes the red, green and blue bytes of this colour into the colour; its alpha stays as it was.
    void toRGB(SColor& color) const;
};

} // namespace vantor::video
