#pragma once

#include <cmath>

namespace sonq::reverb {

inline constexpr float kTwoPi = 6.2831855f;

// The pole a of the one-pole low-pass y = (1 − a)·x + a·y' that has power gain c at frequency f.
inline float LowPassPole(float c, float frequency, float rate) {
    const float cw = std::cos(kTwoPi * frequency / rate);
    return ((1.0f - c * cw) - std::sqrt(2.0f * c * (1.0f - cw) - c * c * (1.0f - cw * cw))) / (1.0f - c);
}

// The gain that makes a signal fall 60 dB over decayTime, applied once per length seconds.
inline double DecayGain(double length, double decayTime) {
    return std::pow(10.0, (-60.0 * length / decayTime) / 20.0);
}

} // namespace sonq::reverb
