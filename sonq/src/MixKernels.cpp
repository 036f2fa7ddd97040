/*
 * Adds runs of 16-bit voice samples, scaled by ramping Q14 gains, into an interleaved stereo int32
 * mix. With the vector unit on, MixRun splits a run into scalar frames up to a 16-byte boundary of
 * the mix, whole blocks, and scalar frames for the rest, handing gains, position and filter state
 * from part to part. The Frames kernels step the gain every frame; the Blocks kernels hold it for
 * 16, 4 or 2 frames and use 16-bit vector arithmetic. The two forms therefore differ slightly, and
 * the output depends on the mix buffer's alignment.
 */
#include "sonq/src/MixKernels.h"

#include "sonq/src/MixState.h"

#include <algorithm>
#include <cstdint>

namespace sonq {

namespace {

// Frames that share one gain. 4 divides 16, so the multiples of 16 that MixRun cuts suit the
// resampling kernels too.
constexpr int32_t kUnityBlock = 16;
constexpr int32_t kResampleGainBlock = 4;

// Linear interpolation between a and b at the Q14 fraction f.
inline int32_t Interpolate(int32_t a, int32_t b, int32_t f) {
    // The product fits in 32 bits, being at most 65535 × 16383. Halfway (f = 8192) from 100 to 200
    // gives 100 + 50.
    return a + (((b - a) * f) >> 14);
}

// A Q14 gain as the Q15 multiplier of the vector unit: 2g, held to what 16 bits can take.
inline int32_t ToQ15(int32_t gain) {
    // Unity doubles to 32768, which 16 signed bits cannot hold, so it becomes 32766 and a sample
    // of 10000 comes out as 9999. Negative gains become 0.
    return std::clamp(gain * 2, 0, 32766);
}

// The high half of the doubled product, saturated: (a × b) >> 15 on 16-bit lanes.
inline int32_t DoublingMultiplyHigh(int32_t a, int32_t b) {
    // Only -32768 × -32768 needs the clamp: it gives 32768, one too many.
    return std::clamp((a * b) >> 15, -32768, 32767);
}

// Interpolation as the vector unit does it, in 16-bit halves: the midpoint plus half the difference times
// 2f − 1 (Q15), so no intermediate leaves 16 bits.
inline int32_t InterpolateHalves(int32_t a, int32_t b, int32_t f) {
    // For a = 100 and b = 200 the halves are 50 and 100: f = 8192 gives weight 0 and 150, f = 0
    // gives weight -32768 and 150 - 50 = 100. Halving drops the low bits, so 101 and 101 give 100.
    const int32_t halfA = a >> 1;
    const int32_t halfB = b >> 1;
    const int32_t weight = 4 * f - 32768; // 2f − 1 in Q15
    return halfA + halfB + DoublingMultiplyHigh(halfB - halfA, weight);
}

// The far ear hears the voice a few samples later: s goes into the delay line, and the ears take it and the
// delayed sample.
inline void Delay(Enhanced3dChain& chain, int32_t s, int32_t& earLeft, int32_t& earRight) {
    // Written before the read, so equal indices mean no delay. The delay is the distance from read
    // to write: write 10 and read 122 give 16 samples, as the mask wraps both within 128 entries.
    chain.delayLine[chain.delayWrite] = static_cast<int16_t>(s);
    chain.delayWrite = (chain.delayWrite + 1) & 127;
    const int32_t d = chain.delayLine[chain.delayRead];
    chain.delayRead = (chain.delayRead + 1) & 127;
    earLeft = chain.delayedEar == 1 ? d : s;
    earRight = chain.delayedEar == 1 ? s : d;
}

} // namespace

void MixMonoFrames(int32_t* mix, const int16_t* in, int32_t frames, ChunkGains& gains) {
    int32_t left = gains.left;
    int32_t right = gains.right;
    for (int32_t i = 0; i < frames; ++i) {
        // The step comes before the use, so the first frame already has left + stepLeft; the block
        // kernels start from the same value. With 16-bit samples the products fit in 32 bits up to
        // a gain of 65536, four times unity.
        left += gains.stepLeft;
        right += gains.stepRight;
        const int32_t s = in[i];
        mix[2 * i] += (left * s) >> 14;
        mix[2 * i + 1] += (right * s) >> 14;
    }
    gains.left = left;
    gains.right = right;
}

void MixStereoFrames(int32_t* mix, const int16_t* in, int32_t frames, ChunkGains& gains) {
    // Both channels follow the left gain; the right one is overwritten at the end to match.
    int32_t gain = gains.left;
    for (int32_t i = 0; i < frames; ++i) {
        gain += gains.stepLeft;
        mix[2 * i] += (gain * in[2 * i]) >> 14;
        mix[2 * i + 1] += (gain * in[2 * i + 1]) >> 14;
    }
    gains.left = gain;
    gains.right = gain;
}

void MixMonoResampledFrames(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames, ChunkGains& gains) {
    int32_t left = gains.left;
    int32_t right = gains.right;
    int64_t p = at.position;
    for (int32_t i = 0; i < frames; ++i) {
        left += gains.stepLeft;
        right += gains.stepRight;
        // Position 24576 is sample 1 with fraction 8192, halfway to sample 2. Since in[k + 1] is
        // read even at fraction 0, the source needs one sample past the last position.
        const int64_t k = p >> 14;
        const int32_t s = Interpolate(in[k], in[k + 1], static_cast<int32_t>(p & 16383));
        mix[2 * i] += (left * s) >> 14;
        mix[2 * i + 1] += (right * s) >> 14;
        p += at.step;
    }
    at.position = p;
    gains.left = left;
    gains.right = right;
}

void MixStereoResampledFrames(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames,
                              ChunkGains& gains) {
    int32_t gain = gains.left;
    int64_t p = at.position;
    for (int32_t i = 0; i < frames; ++i) {
        gain += gains.stepLeft;
        // k counts stereo frames, so the next sample of the same channel lies two values on.
        const int64_t k = p >> 14;
        const int32_t f = static_cast<int32_t>(p & 16383);
        mix[2 * i] += (gain * Interpolate(in[2 * k], in[2 * k + 2], f)) >> 14;
        mix[2 * i + 1] += (gain * Interpolate(in[2 * k + 1], in[2 * k + 3], f)) >> 14;
        p += at.step;
    }
    at.position = p;
    gains.left = gain;
    gains.right = gain;
}

void MixEnhanced3dFrames(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames, ChunkGains& gains,
                         Enhanced3dChain& chain) {
    int32_t left = gains.left;
    int32_t right = gains.right;
    int64_t p = at.position;
    for (int32_t i = 0; i < frames; ++i) {
        left += gains.stepLeft;
        right += gains.stepRight;
        const int64_t k = p >> 14;
        const int32_t s = Interpolate(in[k], in[k + 1], static_cast<int32_t>(p & 16383));
        p += at.step;
        int32_t earLeft = 0;
        int32_t earRight = 0;
        Delay(chain, s, earLeft, earRight);
        // Notch, then band-pass; both return a quarter of the signal.
        const int32_t yLeft = chain.filters[2].Run(chain.filters[0].Run(earLeft));
        const int32_t yRight = chain.filters[3].Run(chain.filters[1].Run(earRight));
        // Shifting by 12 instead of 14 makes up the quarter scale: 250 at gain 16384 gives 1000.
        mix[2 * i] += (yLeft * left) >> 12;
        mix[2 * i + 1] += (yRight * right) >> 12;
    }
    at.position = p;
    gains.left = left;
    gains.right = right;
}

void MixMonoBlocks(int32_t* mix, const int16_t* in, int32_t frames, ChunkGains& gains) {
    // frames must be a multiple of 16, since each pass mixes a whole block.
    for (int32_t block = 0; block < frames; block += kUnityBlock) {
        // The block's one gain is what its first frame would get in MixMonoFrames: from 0 with
        // step 100, all 16 frames get 100, while the scalar ramp climbs to 1600.
        const int32_t left = ToQ15(gains.left + gains.stepLeft);
        const int32_t right = ToQ15(gains.right + gains.stepRight);
        int32_t* out = mix + 2 * block;
        const int16_t* samples = in + block;
        for (int32_t i = 0; i < kUnityBlock; ++i) {
            out[2 * i] += DoublingMultiplyHigh(samples[i], left);
            out[2 * i + 1] += DoublingMultiplyHigh(samples[i], right);
        }
        // Moves the ramp on by all 16 steps in unclamped Q14, so it ends where the scalar kernel's
        // would.
        gains.left += kUnityBlock * gains.stepLeft;
        gains.right += kUnityBlock * gains.stepRight;
    }
}

void MixStereoBlocks(int32_t* mix, const int16_t* in, int32_t frames, ChunkGains& gains) {
    for (int32_t block = 0; block < frames; block += kUnityBlock) {
        const int32_t gain = ToQ15(gains.left + gains.stepLeft);
        int32_t* out = mix + 2 * block;
        const int16_t* samples = in + 2 * block;
        for (int32_t i = 0; i < 2 * kUnityBlock; ++i)
            out[i] += DoublingMultiplyHigh(samples[i], gain);
        gains.left += kUnityBlock * gains.stepLeft;
    }
    gains.right = gains.left;
}

void MixMonoResampledBlocks(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames, ChunkGains& gains) {
    int64_t p = at.position;
    for (int32_t block = 0; block < frames; block += kResampleGainBlock) {
        // Gains hold for four frames, while the position below still moves with each frame.
        const int32_t left = ToQ15(gains.left + gains.stepLeft);
        const int32_t right = ToQ15(gains.right + gains.stepRight);
        for (int32_t i = block; i < block + kResampleGainBlock; ++i) {
            const int64_t k = p >> 14;
            const int32_t s = InterpolateHalves(in[k], in[k + 1], static_cast<int32_t>(p & 16383));
            mix[2 * i] += DoublingMultiplyHigh(s, left);
            mix[2 * i + 1] += DoublingMultiplyHigh(s, right);
            p += at.step;
        }
        gains.left += kResampleGainBlock * gains.stepLeft;
        gains.right += kResampleGainBlock * gains.stepRight;
    }
    at.position = p;
}

void MixStereoResampledBlocks(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames,
                              ChunkGains& gains) {
    int64_t p = at.position;
    for (int32_t block = 0; block < frames; block += kResampleGainBlock) {
        const int32_t gain = ToQ15(gains.left + gains.stepLeft);
        for (int32_t i = block; i < block + kResampleGainBlock; ++i) {
            const int64_t k = p >> 14;
            const int32_t f = static_cast<int32_t>(p & 16383);
            mix[2 * i] += DoublingMultiplyHigh(InterpolateHalves(in[2 * k], in[2 * k + 2], f), gain);
            mix[2 * i + 1] += DoublingMultiplyHigh(InterpolateHalves(in[2 * k + 1], in[2 * k + 3], f), gain);
            p += at.step;
        }
        gains.left += kResampleGainBlock * gains.stepLeft;
    }
    gains.right = gains.left;
    at.position = p;
}

namespace {

// One sample through a filter in the vector unit's form; the states are those of the scalar form.
inline int32_t RunVectorBiquad(const VectorBiquadCoefficients& c, FixedBiquad& state, int32_t x) {
    // Summed in Q30 and rounded, as the vector unit's rounding multiplies do: truncating each product would pull
    // the recursive filters' output away from zero.
    const int64_t forward =
        static_cast<int64_t>(c.b0) * x + static_cast<int64_t>(c.b1) * state.x1 + static_cast<int64_t>(c.b2) * state.x2;
    // The factor 65536 lifts the forward sum by 16 bits, so the final shift by 30 takes only 14
    // from it. The c1 products lose the full 30 bits and the c2 products 31. Feedback is added, so
    // the coefficients carry their own sign.
    const int64_t sum =
        forward * 65536 + static_cast<int64_t>(c.c1) * state.y1 + (static_cast<int64_t>(c.c2) * state.y2 >> 1);
    // Adding half a unit, 1 << 29, before the shift turns 1.5 into 2 and -1.5 into -1. The clamped
    // value is also what the feedback state keeps.
    const auto y = static_cast<int32_t>(std::clamp<int64_t>((sum + (int64_t{1} << 29)) >> 30, -32768, 32767));
    // The older samples move first; otherwise x2 and y2 would receive the new values.
    state.x2 = state.x1;
    state.x1 = x;
    state.y2 = state.y1;
    state.y1 = y;
    return y;
}

} // namespace

void MixEnhanced3dBlocks(int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames, ChunkGains& gains,
                         Enhanced3dChain& chain) {
    int64_t p = at.position;
    // Every product is shifted by 14: a notch's Q12 coefficients on plain samples give a quarter of the signal,
    // a band-pass's Q14 ones keep it at quarter scale.
    const VectorBiquadCoefficients* c = chain.vectorFilters;
    // frames must be even. Filters 0 and 2 serve the left ear, 1 and 3 the right; they advance
    // frame by frame, and only the gains are shared by a pair.
    for (int32_t pair = 0; pair < frames; pair += 2) {
        const int32_t left = ToQ15(gains.left + gains.stepLeft);
        const int32_t right = ToQ15(gains.right + gains.stepRight);
        for (int32_t i = pair; i < pair + 2; ++i) {
            const int64_t k = p >> 14;
            const int32_t s = InterpolateHalves(in[k], in[k + 1], static_cast<int32_t>(p & 16383));
            p += at.step;
            int32_t earLeft = 0;
            int32_t earRight = 0;
            Delay(chain, s, earLeft, earRight);
            const int32_t yLeft =
                RunVectorBiquad(c[2], chain.filters[2], RunVectorBiquad(c[0], chain.filters[0], earLeft));
            const int32_t yRight =
                RunVectorBiquad(c[3], chain.filters[3], RunVectorBiquad(c[1], chain.filters[1], earRight));
            // (y × 4 × g15) >> 15: the quarter scale made up.
            mix[2 * i] += (yLeft * left) >> 13;
            mix[2 * i + 1] += (yRight * right) >> 13;
        }
        gains.left += 2 * gains.stepLeft;
        gains.right += 2 * gains.stepRight;
    }
    at.position = p;
}

namespace {

// Source samples a unity kernel passes over for frames output frames.
int32_t UnitySamples(MixKernel kernel, int32_t frames) {
    // Resampling kernels track their place in ResamplePosition; unity kernels do not, so MixRun
    // must advance their source pointer by this count.
    return kernel == MixKernel::Stereo ? 2 * frames : frames;
}

// Mixes a run with the scalar kernels, or with the block kernels (unity and resampling ones only).
void MixWith(bool blocks, MixKernel kernel, int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames,
             ChunkGains& gains, Enhanced3dChain* chain) {
    // chain is dereferenced only for Enhanced3d and may be null otherwise.
    switch (kernel) {
    case MixKernel::Mono:
        blocks ? MixMonoBlocks(mix, in, frames, gains) : MixMonoFrames(mix, in, frames, gains);
        break;
    case MixKernel::Stereo:
        blocks ? MixStereoBlocks(mix, in, frames, gains) : MixStereoFrames(mix, in, frames, gains);
        break;
    case MixKernel::MonoResampled:
        blocks ? MixMonoResampledBlocks(mix, in, at, frames, gains)
               : MixMonoResampledFrames(mix, in, at, frames, gains);
        break;
    case MixKernel::StereoResampled:
        blocks ? MixStereoResampledBlocks(mix, in, at, frames, gains)
               : MixStereoResampledFrames(mix, in, at, frames, gains);
        break;
    case MixKernel::Enhanced3d:
        blocks ? MixEnhanced3dBlocks(mix, in, at, frames, gains, *chain)
               : MixEnhanced3dFrames(mix, in, at, frames, gains, *chain);
        break;
    }
}

void MixScalar(MixKernel kernel, int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames,
               ChunkGains& gains, Enhanced3dChain* chain) {
    MixWith(false, kernel, mix, in, at, frames, gains, chain);
}

} // namespace

void MixRun(MixKernel kernel, bool vectorUnit, int32_t* mix, const int16_t* in, ResamplePosition& at, int32_t frames,
            ChunkGains& gains, Enhanced3dChain* chain) {
    if (frames <= 0)
        return;
    const bool unity = kernel == MixKernel::Mono || kernel == MixKernel::Stereo;
    if (!vectorUnit) {
        MixScalar(kernel, mix, in, at, frames, gains, chain);
        return;
    }
    const auto address = reinterpret_cast<uintptr_t>(mix);
    // A frame is 8 bytes, so from such an address no number of whole frames reaches a 16-byte
    // boundary; the whole run goes scalar and the flag records it.
    if ((address & 7) != 0) {
        GetMixState().misalignedMixBuffer.store(true, std::memory_order_relaxed);
        MixScalar(kernel, mix, in, at, frames, gains, chain);
        return;
    }
    // One frame brings an 8-byte-aligned pointer to a 16-byte boundary.
    int32_t done = 0;
    if ((address & 15) != 0) {
        MixScalar(kernel, mix, in, at, 1, gains, chain);
        done = 1;
    }
    if (kernel == MixKernel::Enhanced3d) {
        // Pairs of frames, at least 8 of them.
        const int32_t pairs = frames - done >= 8 ? (frames - done) & ~1 : 0;
        // Twenty frames from 8 bytes past a boundary split into 1 scalar, 18 paired and 1 scalar.
        if (pairs > 0)
            MixWith(true, kernel, mix + 2 * done, in, at, pairs, gains, chain);
        done += pairs;
        if (done < frames)
            MixScalar(kernel, mix + 2 * done, in, at, frames - done, gains, chain);
        return;
    }
    // Forty mono frames from 8 bytes past a boundary split into 1 scalar, 32 in blocks and 7
    // scalar, read from in, in + 1 and in + 33.
    const int32_t blocks = (frames - done) / kUnityBlock * kUnityBlock;
    if (blocks > 0) {
        MixWith(true, kernel, mix + 2 * done, unity ? in + UnitySamples(kernel, done) : in, at, blocks, gains, chain);
        done += blocks;
    }
    if (done < frames)
        MixScalar(kernel, mix + 2 * done, unity ? in + UnitySamples(kernel, done) : in, at, frames - done, gains,
                  chain);
}

} // namespace sonq
