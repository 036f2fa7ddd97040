#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tools {

// How a reverb's tail is measured, the same way in tests and benchmarks: its impulse response and the time it
// takes to fall 60 dB.

// The left channel's response to one frame of value in both channels, over seconds at rate, processed in
// blocks of blockFrames interleaved int32 stereo frames (Reverb::Process(input, output, frames)).
template <class Reverb>
std::vector<double> LeftImpulseResponse(Reverb& reverb, float rate, int32_t value, double seconds,
                                        int32_t blockFrames) {
    const auto frames = static_cast<int32_t>(seconds * rate);
    std::vector<int32_t> input(2 * static_cast<size_t>(frames), 0);
    input[0] = value;
    input[1] = value;
    std::vector<int32_t> output(input.size());
    for (int32_t at = 0; at < frames; at += blockFrames) {
        reverb.Process(input.data() + 2 * at, output.data() + 2 * at, std::min(blockFrames, frames - at));
    }
    std::vector<double> left(static_cast<size_t>(frames));
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = output[2 * i];
    }
    return left;
}

// Seconds to fall 60 dB: three times the time the backward-integrated energy takes from −5 to −25 dB.
double DecayTimeSeconds(const std::vector<double>& response, float rate);

} // namespace tools
