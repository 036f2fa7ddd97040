#pragma once

#include "bench/MixerVoices.h"
#include "sonq/src/Spatial3d.h"

#include <cstdint>
#include <vector>

namespace vesk::bench::mixer {

// The benchmark's voices mixed by a plain program that does the engine's arithmetic without its machinery (no
// buses, queues, locks or kernel dispatch): per voice and block, the gain ramp towards the new targets, linear
// resampling, for a mono voice the Enhanced 3d interaural delay and its notch and band-pass filters, and the
// sum saturated to 16-bit stereo. Its blocks equal the engine's byte for byte. The voices' targets and filter
// coefficients come from the engine's 3-D functions, which the engine too calls once per voice and block.
//
// The arithmetic is that of the engine's vector path: gains as Q15 multipliers shared by 4 frames (stereo) or
// 2 frames (Enhanced 3d) with interpolation in 16-bit halves, and the stereo frames left over after whole
// 16-frame groups mixed one at a time with Q14 gains.
class PlainFixedMix {
public:
    PlainFixedMix();
    // The gain of every voice from the next block on.
    void SetGain(float gain);
    // One block: the int32 sums in mix, saturated to 16 bits in out.
    void MixBlock(int32_t* mix, int16_t* out);

private:
    struct Filter {
        int32_t b0 = 0, b1 = 0, b2 = 0; // Q12 (notch) or Q14 (band-pass)
        int32_t c1 = 0, c2 = 0;         // Q30, Q31
        int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        int32_t Run(int32_t x);
    };
    struct Voice {
        VoiceKind kind{};
        std::vector<int16_t> pcm;
        sonq::Source3dProperties placement;
        int32_t baseStep = 0;
        int64_t position = 0; // Q14 source frames
        int32_t rampFrames = 0;
        int32_t gain = 16384; // Q14
        bool started = false;
        int32_t left = 0;
        int32_t right = 0;
        // Enhanced 3d.
        int16_t delayLine[sonq::kInterauralDelayLength] = {};
        int32_t delayWrite = 0;
        int32_t delayRead = 0;
        int delayedEar = 0;
        Filter filters[4]; // left notch, right notch, left band-pass, right band-pass
    };
    // One run of frames mixed from the scratch at the Q14 position p with gains moving by their steps.
    struct Run {
        int32_t* mix;
        const int16_t* in;
        int64_t& p;
        int32_t step;
        int32_t& left;
        int32_t& right;
        int32_t stepLeft;
        int32_t stepRight;
    };

    void MixVoice(Voice& voice, int32_t* mix);
    void MixStereoRun(const Run& run, int32_t offset, int32_t frames);
    void MixEnhanced3dRun(Voice& voice, const Run& run, int32_t offset, int32_t frames);

    sonq::Mix3dParameters m_listener;
    std::vector<Voice> m_voices;
    std::vector<int16_t> m_scratch;
};

} // namespace vesk::bench::mixer
