#pragma once

// The voices of the mixer benchmark: 32 looping noise sources mixed into 1024-frame blocks of 32000 Hz 16-bit
// stereo, the engine's way (MixerBenchmark.cpp) and by the plain program it is compared with (MixerAnchor.h).

#include <cstdint>
#include <vector>

namespace vesk::bench::mixer {

constexpr int kVoices = 32;
constexpr int kMixRate = 32000;
constexpr int kBlockFrames = 1024; // 32 ms at 32000 Hz
constexpr int kSourceFrames = 1 << 16;
// Every voice's gain changes from block to block between these two, so each block starts with a ramp.
constexpr float kGains[2] = {0.5f, 0.4f};

struct VoiceKind {
    int channels;
    int rate;
};

// 20 mono voices at 22050 Hz, which the Enhanced 3d filters place, and 12 stereo at 44100 Hz.
inline VoiceKind KindOf(int voice) {
    return voice < 12 || voice >= 24 ? VoiceKind{1, 22050} : VoiceKind{2, 44100};
}

// Where a mono voice stands: a row two metres in front of the listener.
inline void PositionOf(int voice, float (&position)[3]) {
    position[0] = static_cast<float>(voice % 7) - 3.0f;
    position[1] = 0.0f;
    position[2] = -2.0f;
}

inline std::vector<int16_t> Noise(int samples, uint32_t seed) {
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    for (int16_t& s : pcm) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<int16_t>(static_cast<int32_t>(seed >> 18) - 8192);
    }
    return pcm;
}

} // namespace vesk::bench::mixer
