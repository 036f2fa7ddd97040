#pragma once

namespace sonq {

// One second-order filter: y[n] = b0·x[n] + b1·x[n−1] + b2·x[n−2] + c1·y[n−1] + c2·y[n−2], where c1 and c2
// are the normalised feedback coefficients with their signs inverted. Built as the identity filter.
struct BiquadCoefficients {
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
};

// A peaking cut (the audio-equaliser cookbook's peakingEQ) at frequency Hz, depthDb deep (boosts are not
// made: a positive depth gives the identity), bandwidth octaves wide, for the given sample rate. Frequencies
// at or above 0.48 × rate give the identity.
BiquadCoefficients ComputeBiquadPeak(float frequency, float depthDb, float bandwidth, int rate);

// The cookbook's constant-peak band-pass centred on centre Hz, width octaves wide; the identity when the
// centre is at or above 0.48 × rate.
BiquadCoefficients ComputeBiquadBandPass(float centre, float width, int rate);

} // namespace sonq
