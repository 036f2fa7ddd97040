/*
 * Maps a bank's normalised values to reverb parameters in physical units, and lists the parameters
 * that can be ramped as member pointers for access by index.
 */
#include "sonq/src/HQReverbPreset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonq {

// The order is tied to the kRamp indices in the header. Leaving out decayHfLimit shifts later
// entries down by one: reflectionsDelay is value 10 in a bank but entry 9 here.
float HQReverbPreset::*const kRampedParameters[kRampedParameterCount] = {
    &HQReverbPreset::density,
    &HQReverbPreset::diffusion,
    &HQReverbPreset::gainHF,
    &HQReverbPreset::hfReference,
    &HQReverbPreset::decayTime,
    &HQReverbPreset::decayHfRatio,
    &HQReverbPreset::airAbsorptionGainHF,
    &HQReverbPreset::gain,
    &HQReverbPreset::reflectionsGain,
    &HQReverbPreset::reflectionsDelay,
    &HQReverbPreset::lateReverbGain,
    &HQReverbPreset::lateReverbDelay,
    &HQReverbPreset::dryGain,
    &HQReverbPreset::wetGain,
};

namespace {

// Bank values outside 0..1 would give delays beyond the rings and gains above unity.
float Clamp01(float value) {
    // The negated test also catches NaN, which fails every comparison.
    if (!(value >= 0.0f)) {
        return 0.0f; // negative or NaN
    }
    return std::min(value, 1.0f);
}

} // namespace

HQReverbPreset HQReverbPreset::FromNormalised(const float (&values)[kParameterCount], const char* programName) {
    float v[kParameterCount];
    for (int i = 0; i < kParameterCount; ++i) {
        v[i] = Clamp01(values[i]);
    }
    HQReverbPreset preset;
    preset.density = v[0];
    preset.diffusion = v[1];
    preset.gainHF = v[2];
    // 750 Hz at 0 up to 24000 Hz at 1, five octaves.
    preset.hfReference = static_cast<float>(std::exp2(static_cast<double>(v[3]) * 5.0) * 0.03125 * 24000.0);
    preset.decayTime = 8.0f * v[4];
    preset.decayHfRatio = v[5];
    preset.decayHfLimit = v[6] >= 0.5f ? 1 : 0;
    preset.airAbsorptionGainHF = v[7];
    preset.gain = v[8];
    preset.reflectionsGain = v[9];
    // Full scale is a tenth of a second, so 0.07 gives 7 ms.
    preset.reflectionsDelay = v[10] / 10.0f;
    preset.lateReverbGain = v[11];
    preset.lateReverbDelay = v[12] / 10.0f;
    preset.dryGain = v[13];
    preset.wetGain = v[14];
    // Copies all 28 bytes whatever they hold, so the source must be that long; the terminator goes
    // in the extra byte.
    std::memcpy(preset.name, programName, kNameLength);
    preset.name[kNameLength] = '\0';
    return preset;
}

} // namespace sonq
