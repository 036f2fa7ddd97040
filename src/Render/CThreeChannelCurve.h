#pragma once

#include <cstdint>
#include <vector>

class CDataStream;

// Three piecewise-linear curves keyed by a float position (the follow curve of particle emitters).
class CThreeChannelCurve {
public:
    static constexpr int kChannelCount = 3;

    struct SChannel {
        int32_t keyCount = 0;
        std::vector<float> keys; // increasing positions
        std::vector<float> values;
    };

    // One key at 0 with value 0 in every channel.
    CThreeChannelCurve() { SetDefault(); }

    // For each channel: a 32-bit key count, then that many {key, value} float pairs (big-endian). A count
    // that is negative or that the remaining bytes cannot hold reads as no keys.
    void Load(CDataStream& stream);
    void SetDefault();
    void Assign(const CThreeChannelCurve& other) { *this = other; }
    // Sizes the keys and values of the channel (or of all three for -1) to its key count, new ones 0.
    void Resize(int channel);
    void Release();
    // The value of each channel whose output is given. Below the first key a channel gives its first value,
    // at and past the last key its last value, between keys the straight line between them; a channel with
    // one key gives its value, one with none 0.
    void Evaluate(float x, float* out0, float* out1 = nullptr, float* out2 = nullptr) const;

    SChannel& GetChannel(int channel) { return m_channels[channel]; }
    const SChannel& GetChannel(int channel) const { return m_channels[channel]; }

private:
    static float EvaluateChannel(const SChannel& channel, float x);

    SChannel m_channels[kChannelCount];
};
