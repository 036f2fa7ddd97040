#pragma once

#include "sonq/src/HQReverbPreset.h"

#include <algorithm>
#include <cmath>

// What both reverb engines derive from a preset the same way: the filter poles, the decay gains, the late taps,
// the late input gain and the high-frequency decay ratio.
namespace sonq::reverb {

inline constexpr int kLines = 4;
inline constexpr float kTwoPi = 6.2831855f;
// Line lengths in seconds.
inline constexpr float kEarlyLengths[kLines] = {0.0015f, 0.0045f, 0.0135f, 0.0405f};
// Scaled by 1 + 4·density.
inline constexpr float kLateBaseLengths[kLines] = {0.0211f, 0.0311f, 0.0461f, 0.0680f};
// What the four late lengths add up to, for the input gain; and its reference x at density 1 and 1.6 s.
inline constexpr float kLateBaseSum = 0.1663f;
inline constexpr double kReferenceInputDecay = -0.6236249804496765;
inline constexpr double kSpeedOfSound = 343.29998779296875;

// The pole a of the one-pole low-pass y = (1 − a)·x + a·y' that has power gain c at frequency f.
inline float LowPassPole(float c, float frequency, float rate) {
    const float cw = std::cos(kTwoPi * frequency / rate);
    return ((1.0f - c * cw) - std::sqrt(2.0f * c * (1.0f - cw) - c * c * (1.0f - cw * cw))) / (1.0f - c);
}

// The gain that makes a signal fall 60 dB over decayTime, applied once per length seconds.
inline double DecayGain(double length, double decayTime) {
    return std::pow(10.0, (-60.0 * length / decayTime) / 20.0);
}

// The late taps in seconds: t0 + s·{0, 1, 4, 11}/32, t0 the two delays and s = 0.0211·(1 + 4·density).
inline void LateTapTimes(const HQReverbPreset& preset, float (&taps)[kLines]) {
    const float spacing = 0.0211f * (preset.density * 4.0f + 1.0f);
    float tap = preset.reflectionsDelay + preset.lateReverbDelay;
    taps[0] = tap;
    for (int k = 1; k < kLines; ++k) {
        tap = static_cast<float>(static_cast<double>(tap) +
                                 (std::exp2(static_cast<double>(k)) - 1.0) * 0.03125 * static_cast<double>(spacing));
        taps[k] = tap;
    }
}

// The late input gain, before its limit of 1: it makes up for the energy the late lines keep, relative to 1.6 s
// at density 1.
inline double LateInputGain(const HQReverbPreset& preset) {
    const float inputDecay =
        (-60.0f * kLateBaseSum * (preset.density * 4.0f * 0.25f + 1.0f) / preset.decayTime) / 20.0f;
    const double x = std::pow(10.0, static_cast<double>(inputDecay));
    const double reference = std::pow(10.0, kReferenceInputDecay);
    return std::sqrt((1.0 - x * x) / (1.0 - reference * reference));
}

// Air absorbs high frequencies: they cannot decay slower than it lets them.
inline float HighFrequencyRatio(const HQReverbPreset& preset) {
    float hfRatio = preset.decayHfRatio;
    if (preset.decayHfLimit != 0 && preset.airAbsorptionGainHF < 1.0f) {
        float limit = static_cast<float>(1.0 / (std::log10(static_cast<double>(preset.airAbsorptionGainHF)) *
                                                kSpeedOfSound * preset.decayTime / -60.0 * 20.0));
        limit = std::max(limit, 0.1f);
        hfRatio = std::min(hfRatio, limit);
    }
    return hfRatio;
}

} // namespace sonq::reverb
