#pragma once

#include <cstdint>

namespace sonq {

// An effect an auxiliary bus runs its mix through (the engine's reverb). The bus asks IsActive before each
// block and calls Process only on a true answer.
class MinibusEffect {
public:
    virtual ~MinibusEffect() = default;
    // Writes the effect's output for frames interleaved stereo frames of input (the bus's dry mix) into output.
    virtual void Process(const int32_t* input, int32_t* output, int32_t frames) = 0;
    // Prepares for the given rate and channel count; false refuses the bus. Here: keeps the rate and takes
    // stereo with flag 0.
    virtual bool Connect(float rate, int32_t channels, int32_t flag);
    // The bus drops the effect.
    virtual void Release() {}
    // Whether the effect has output this block (its tail included), given whether any source fed the bus.
    virtual bool IsActive(bool /*hasInput*/) { return true; }

protected:
    float sampleRate = -1.0f; // the rate of the last Connect
};

} // namespace sonq
