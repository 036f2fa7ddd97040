/*
 * Does the arithmetic on lighting records and packs them for the shader. A record holds a block of
 * coefficients for red, green and blue in turn, beside a specular intensity and direction. Sums
 * are built with scaled, add and scale, two records are mixed with lerp, and toShaderConstants
 * converts the result without changing the record.
 */
#include "vantor/irradiance/CIrradiancePoint.h"

#include <cmath>
#include <numbers>

namespace vantor::irradiance {

CIrradiancePoint::CIrradiancePoint(const video::SColorf& color) {
    coefficients[0 * kCoefficientsPerChannel] = color.r;
    coefficients[1 * kCoefficientsPerChannel] = color.g;
    coefficients[2 * kCoefficientsPerChannel] = color.b;
}

void CIrradiancePoint::add(const CIrradiancePoint& other) {
    // Only the coefficients are summed; the specular values stay as they were, as they do in scale
    // and scaled.
    for (uint32_t i = 0; i < kCoefficients; ++i) {
        coefficients[i] += other.coefficients[i];
    }
}

void CIrradiancePoint::scale(float factor) {
    for (float& coefficient : coefficients) {
        coefficient *= factor;
    }
}

void CIrradiancePoint::scaled(const CIrradiancePoint& other, float factor) {
    for (uint32_t i = 0; i < kCoefficients; ++i) {
        coefficients[i] = other.coefficients[i] * factor;
    }
}

void CIrradiancePoint::lerp(const CIrradiancePoint& a, const CIrradiancePoint& b, float x) {
    if (x == 0.0f) {
        *this = a;
        return;
    }
    if (x == 1.0f) {
        *this = b;
        return;
    }
    // This record may also be passed as a, because each element is read before it is overwritten.
    // x is not clamped: 1.5 between 4 and 0 gives -2.
    for (uint32_t i = 0; i < kCoefficients; ++i) {
        coefficients[i] = a.coefficients[i] + x * (b.coefficients[i] - a.coefficients[i]);
    }
    specularIntensity = a.specularIntensity + (b.specularIntensity - a.specularIntensity) * x;
    specularDirection = a.specularDirection + (b.specularDirection - a.specularDirection) * x;
    // Mixing shortens the direction: halfway between (1,0,0) and (0,1,0) its length is about 0.707
    // before rescaling. Opposite directions can cancel to zero, which is left as it is.
    if (const float length = specularDirection.getLength(); length != 0.0f) {
        specularDirection = specularDirection / length;
    }
}

SIrradianceShaderConstants CIrradiancePoint::toShaderConstants() const {
    const float rootPi = std::sqrt(std::numbers::pi_v<float>);
    const float d = std::sqrt(3.0f) / (3.0f * rootPi);
    const float e = 1.0f / (2.0f * rootPi);
    const float f = std::sqrt(5.0f) / (16.0f * rootPi);
    const float g = std::sqrt(15.0f) / (8.0f * rootPi);

    SIrradianceShaderConstants constants{};
    float* const linear[kChannels] = {constants.cAr, constants.cAg, constants.cAb};
    float* const quadratic[kChannels] = {constants.cBr, constants.cBg, constants.cBb};
    for (uint32_t channel = 0; channel < kChannels; ++channel) {
        const float* c = coefficients + channel * kCoefficientsPerChannel;
        linear[channel][0] = -d * c[3];
        linear[channel][1] = -d * c[1];
        linear[channel][2] = d * c[2];
        // c[6] belongs to a term of the form 3z² - 1: its constant part is folded in here as -f,
        // and its z² part goes to the third quadratic slot as 3f.
        linear[channel][3] = e * c[0] - f * c[6];
        quadratic[channel][0] = g * c[4];
        quadratic[channel][1] = -g * c[5];
        quadratic[channel][2] = 3.0f * f * c[6];
        quadratic[channel][3] = -g * c[7];
        constants.cC[channel] = g / 2.0f * c[8];
    }
    constants.specularDirection[0] = specularDirection.X;
    constants.specularDirection[1] = specularDirection.Y;
    constants.specularDirection[2] = specularDirection.Z;
    constants.specularIntensity[0] = specularIntensity.X;
    constants.specularIntensity[1] = specularIntensity.Y;
    constants.specularIntensity[2] = specularIntensity.Z;
    return constants;
}

} // namespace vantor::irradiance
