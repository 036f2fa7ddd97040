#pragma once

#include <cstdint>

namespace sonq {

// One reverb setting: 15 parameters and the name it is selected by. A bank stores each parameter
// normalised to 0..1; FromNormalised maps them to these units.
struct HQReverbPreset {
    static constexpr int kParameterCount = 15;
    static constexpr int kNameLength = 28;

    float density = 1.0f;               // late-line length factor 1 + 4·density
    float diffusion = 1.0f;             // late allpass and feedback-matrix spread
    float gainHF = 0.89f;               // power gain of the input low-pass at hfReference
    float hfReference = 5000.0f;        // Hz, the reference of every high-frequency setting
    float decayTime = 1.49f;            // seconds to fall 60 dB
    float decayHfRatio = 0.83f;         // high-frequency decay time as a share of decayTime
    uint8_t decayHfLimit = 1;           // decayHfRatio limited by air absorption
    float airAbsorptionGainHF = 0.994f; // high-frequency gain per metre of air
    float gain = 0.427f;                // overall reverb level
    float reflectionsGain = 0.0375f;    // level of the early section
    float reflectionsDelay = 0.007f;    // seconds before the early section
    float lateReverbGain = 0.945f;      // level of the late section
    float lateReverbDelay = 0.011f;     // seconds from the early to the late section
    float dryGain = 1.0f;               // level of the input passed through
    float wetGain = 0.2f;               // level of the reverberation
    char name[kNameLength + 1] = {};    // compared without regard to case

    // Every parameter at its default and an empty name.
    void SetDefaults() { *this = HQReverbPreset(); }
    // The preset of a bank program: values in parameter order, each clamped to 0..1 (NaN to 0) before it is
    // mapped; name holds kNameLength characters, not necessarily terminated.
    static HQReverbPreset FromNormalised(const float (&values)[kParameterCount], const char* name);
};

// The 14 parameters that ramp from one preset to the next (all but decayHfLimit), in parameter order.
constexpr int kRampedParameterCount = 14;
extern float HQReverbPreset::*const kRampedParameters[kRampedParameterCount];
// Indices into kRampedParameters of the parameters whose ramps may outlast the others.
constexpr int kRampDensity = 0;
constexpr int kRampDiffusion = 1;
constexpr int kRampReflectionsDelay = 9;
constexpr int kRampLateReverbDelay = 11;

} // namespace sonq
