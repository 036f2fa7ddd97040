/*
 * Works out filter coefficients in closed form and keeps nothing between calls. Both public
 * functions turn the frequency into radians per sample, derive alpha from it and the bandwidth,
 * then divide by a0 so that y[n] needs no factor of its own. Arguments outside the usable range
 * are not an error: they give the default coefficients, which pass the signal through.
 */
#include "sonq/src/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonq {

namespace {

// Angular frequency in radians per sample; very low frequencies are held at 0.1 Hz so sin(w0) stays
// away from 0.
float AngularFrequency(float frequency, int rate) {
    const float hz = frequency < 0.1f ? 0.1f : frequency;
    return static_cast<float>(2.0 * std::numbers::pi * hz / rate);
}

// The cookbook's alpha for a bandwidth in octaves.
float Alpha(float w0, float octaves) {
    const double sinW0 = std::sin(static_cast<double>(w0));
    return static_cast<float>(sinW0 * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / sinW0));
}

} // namespace

BiquadCoefficients ComputeBiquadPeak(float frequency, float depthDb, float bandwidth, int rate) {
    if (depthDb > 0.0f || rate <= 0 || frequency >= 0.48f * static_cast<float>(rate))
        return {};
    const float w0 = AngularFrequency(frequency, rate);
    const float alpha = Alpha(w0, std::clamp(bandwidth, 0.0001f, 30.0f));
    // The numerator uses alpha * a and the denominator alpha / a, so the gain at the centre is a
    // squared: -40 dB gives a = 0.1 and a gain of 0.01. The floor of -160 dB holds a at about
    // 0.0001, which keeps the division by it finite.
    const float a = std::pow(10.0f, std::max(depthDb, -160.0f) / 40.0f);
    const float cosW0 = std::cos(w0);
    const float a0 = 1.0f + alpha / a;
    BiquadCoefficients out;
    out.b0 = (1.0f + alpha * a) / a0;
    out.b1 = -2.0f * cosW0 / a0;
    out.b2 = (1.0f - alpha * a) / a0;
    out.c1 = 2.0f * cosW0 / a0;
    out.c2 = -(1.0f - alpha / a) / a0;
    return out;
}

BiquadCoefficients ComputeBiquadBandPass(float centre, float width, int rate) {
    if (rate <= 0 || centre >= 0.48f * static_cast<float>(rate))
        return {};
    const float w0 = AngularFrequency(centre, rate);
    const float alpha = Alpha(w0, std::clamp(width, 0.01f, 30.0f));
    const float a0 = 1.0f + alpha;
    BiquadCoefficients out;
    // With b1 at 0 and b2 = -b0 the response is zero at 0 Hz and at half the rate, and exactly 1
    // at the centre.
    out.b0 = alpha / a0;
    out.b1 = 0.0f;
    out.b2 = -alpha / a0;
    out.c1 = 2.0f * std::cos(w0) / a0;
    out.c2 = -(1.0f - alpha) / a0;
    return out;
}

} // namespace sonq
