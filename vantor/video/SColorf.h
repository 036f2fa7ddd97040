#pragma once

namespace vantor::video {

// A colour of four floats, nominally 0 to 1.
class SColorf {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr SColorf() = default;
    constexpr SColorf(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

    constexpr bool operator==(const SColorf& other) const = default;
};

} // namespace vantor::video
