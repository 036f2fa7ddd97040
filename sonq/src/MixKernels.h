#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sonq {

// A 64-bit intermediate held to the int32 range.
inline int32_t Saturate32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The gains of one run of frames that share their steps: frame i of the run is mixed with
// left + (i + 1) × stepLeft (and likewise right); after the run the gains have moved by frames × step.
// Q14 throughout. A stereo voice uses the left pair for both channels.
struct ChunkGains {
    int32_t left = 0;
    int32_t right = 0;
    int32_t stepLeft = 0;
    int32_t stepRight = 0;
};

// Where a resampling kernel reads: a Q14 position into the samples and its step per output frame.
struct ResamplePosition {
    int64_t position = 0;
    int32_t step = 16384;
};

// A biquad in fixed point. Accumulates in 32 bits, wrapping on purpose (unsigned arithmetic), and keeps the
// low 16 bits it shifts out as a remainder fed into the next sample.
struct FixedBiquad {
    int32_t b0 = 0;
    int32_t b1 = 0;
    int32_t b2 = 0;
    int32_t c1 = 0;
    int32_t c2 = 0;
    int32_t x1 = 0;
    int32_t x2 = 0;
    int32_t y1 = 0;
    int32_t y2 = 0;
    uint32_t remainder = 0;

    int32_t Run(int32_t x) {
        const uint32_t acc = static_cast<uint32_t>(b0) * static_cast<uint32_t>(x) +
                             static_cast<uint32_t>(b1) * static_cast<uint32_t>(x1) +
                             static_cast<uint32_t>(b2) * static_cast<uint32_t>(x2) +
                             static_cast<uint32_t>(c1) * static_cast<uint32_t>(y1) +
                             static_cast<uint32_t>(c2) * static_cast<uint32_t>(y2) + remainder;
        remainder = acc & 0xFFFFu;
        const int32_t y = static_cast<int32_t>(acc) >> 16;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The Enhanced 3d voice as one run of frames sees it: the interaural delay line and the four filters
// (left notch, right notch, left band-pass, right band-pass) in their integer form.
// The same filter with the vector unit's coefficients: feed-forward b in 16 bits (Q12 for a notch, Q14 for a
// band-pass, whose input is already at quarter scale), feedback c1 in Q30 and c2 in Q31.
struct VectorBiquadCoefficients {
    int32_t b0 = 0;
    int32_t b1 = 0;
    int32_t b2 = 0;
    int32_t c1 = 0;
    int32_t c2 = 0;
};

struct Enhanced3dChain {
    int16_t* delayLine = nullptr; // 128 samples
    int32_t delayWrite = 0;
    int32_t delayRead = 0;
    int32_t delayedEar = 0; // 1: the left ear hears the delayed signal
    FixedBiquad filters[4];
    VectorBiquadCoefficients vectorFilters[4];
};

// Scalar kernels: add frames output frames into the stereo int32 mix. The unity kernels read one source frame
// per output frame; the resampling ones interpolate linearly between frames k and k + 1 of the position.
void MixMonoFrames(int32_t* mix, const int16_t* in, int32_t frames, ChunkGains& gains);
void MixStereoFrames(int32_t* mix, const int16_t* in, int32_t frames, ChunkGains& gains);
void MixMonoResampledFrames(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames, ChunkGains& gains);
void MixStereoResampledFrames(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames, ChunkGains& gains);
void MixEnhanced3dFrames(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames, ChunkGains& gains,
                         Enhanced3dChain& chain);

// Block kernels for the vector path: frames is a multiple of 16 and mix is 16-byte aligned. Gains are taken
// as Q15 (2g, at most 32766) and a sample adds (s × g15) >> 15; 16 frames (unity) or 4 frames (resampling)
// share one gain, which then moves by their steps. Interpolation works in 16-bit halves.
void MixMonoBlocks(int32_t* mix, const int16_t* in, int32_t frames, ChunkGains& gains);
void MixStereoBlocks(int32_t* mix, const int16_t* in, int32_t frames, ChunkGains& gains);
void MixMonoResampledBlocks(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames, ChunkGains& gains);
void MixStereoResampledBlocks(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames, ChunkGains& gains);

// The Enhanced 3d block kernel: frames is even and at least 8. The cascade runs a pair of frames at a time in
// saturating arithmetic with 16-bit feed-forward coefficients (Q12 for the notches, Q14 for the band-passes)
// and 32-bit feedback ones (c1 in Q30, c2 in Q31), on the same filter states as the scalar kernel.
void MixEnhanced3dBlocks(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames, ChunkGains& gains,
                         Enhanced3dChain& chain);

// The kinds of run a voice mixes.
enum class MixKernel { Mono, Stereo, MonoResampled, StereoResampled, Enhanced3d };

// Mixes one run of frames with the given kernel. With the vector flag the run is split by the mix pointer's
// alignment: an 8-byte-aligned pointer gets one scalar frame, then the largest multiple of 16 frames goes
// to the block kernel and the rest is scalar. A pointer not even 8-byte aligned is mixed scalar and raises
// the misaligned-buffer flag of the mix state. Unity kernels read in from its first frame; the others read
// in at the position.
void MixRun(MixKernel kernel, bool vectorUnit, int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames,
            ChunkGains& gains, Enhanced3dChain* chain);

} // namespace sonq
