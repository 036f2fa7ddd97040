#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/irradiance/SIrradianceShaderConstants.h"
#include "vantor/video/SColorf.h"

#include <cstdint>

namespace vantor::irradiance {

// One lighting record of an irradiance grid: second-order spherical-harmonic coefficients per colour channel
// and a dominant specular direction and intensity. Its 33 floats are also the record's file layout.
class CIrradiancePoint {
public:
    static constexpr uint32_t kChannels = 3;
    static constexpr uint32_t kCoefficientsPerChannel = 9;
    static constexpr uint32_t kCoefficients = kChannels * kCoefficientsPerChannel;

    // Coefficient k of channel c (red, green, blue) is coefficients[c * 9 + k]; the nine of a channel are the
    // bands (l, m) = (0,0), (1,-1), (1,0), (1,1), (2,-2), (2,-1), (2,0), (2,1), (2,2).
    float coefficients[kCoefficients]{};
    core::vector3df specularDirection;
    core::vector3df specularIntensity;

    // All zero.
    constexpr CIrradiancePoint() = default;
    // All zero but the constant terms, which take the colour's red, green and blue.
    explicit CIrradiancePoint(const video::SColorf& color);

    void clear() { *this = CIrradiancePoint(); }
    void setCoefficient(uint32_t channel, uint32_t index, float value) {
        coefficients[channel * kCoefficientsPerChannel + index] = value;
    }
    float getCoefficient(uint32_t channel, uint32_t index) const {
        return coefficients[channel * kCoefficientsPerChannel + index];
    }
    // Adds the other record's coefficients; direction and intensity stay.
    void add(const CIrradiancePoint& other);
    // Multiplies the coefficients; direction and intensity stay.
    void scale(float factor);
    // Writes the other record's coefficients times the factor; direction and intensity are not written.
    void scaled(const CIrradiancePoint& other, float factor);
    // Sets this record to the blend of a and b at x: a exactly at 0, b exactly at 1, else a + x (b - a) for
    // the coefficients and the intensity and the same renormalised for the direction. x is not clamped, so
    // values outside [0, 1] extrapolate. This record may be a or b.
    void lerp(const CIrradiancePoint& a, const CIrradiancePoint& b, float x);

    // The shader constants of the coefficients (the usual irradiance-map polynomial per channel).
    SIrradianceShaderConstants toShaderConstants() const;
};

static_assert(sizeof(CIrradiancePoint) == 33 * sizeof(float), "a record is its 33 floats, read as one block");

} // namespace vantor::irradiance
