#pragma once

namespace vantor::irradiance {

// The irradiance constants that materials read through the "Irradiance ..." parameter semantics: 33 floats in
// the order the shaders receive them.
struct SIrradianceShaderConstants {
    float cAr[4];
    float cAg[4];
    float cAb[4];
    float cBr[4];
    float cBg[4];
    float cBb[4];
    // Red, green, blue.
    float cC[3];
    float specularDirection[3];
    float specularIntensity[3];
};

static_assert(sizeof(SIrradianceShaderConstants) == 33 * sizeof(float));

} // namespace vantor::irradiance
