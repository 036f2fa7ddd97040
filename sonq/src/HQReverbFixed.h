#pragma once

#include "sonq/src/HQReverbEngine.h"

#include <cstdint>

namespace sonq {

// The reverb's network in integer arithmetic: the stereo input summed to mono and low-passed twice, a
// pre-delay line, an early section of four short lines in a feedback network, and a late section of four
// long lines, each damped and passed through an allpass of its own, mixed by an orthogonal matrix back into
// the long lines. Every line is a power-of-two ring indexed by one running counter under its mask, so no
// line needs a wrap test. Coefficients are Q12 and Q14.
class HQReverbFixed : public HQReverbEngine {
public:
    static constexpr int kGroupLines = 4;
    // Pre-delay, early 0-3, allpass 0-3, late 0-3.
    static constexpr int kRingCount = 1 + 3 * kGroupLines;

    struct LineSizes {
        uint32_t rings[kRingCount] = {};
        uint64_t total = 0; // words
    };
    // A ring of the delay memory.
    struct Line {
        int32_t* data = nullptr;
        uint32_t mask = 0;
    };

    HQReverbFixed() = default;
    ~HQReverbFixed() override;

    void Process(const int32_t* input, int32_t* output, int32_t frames) override;

    // The ring of every line at the rate: each the smallest power of two above the longest delay it holds.
    static LineSizes ComputeLineSizes(float rate);
    // Sizes, lays out and clears the delay memory (a new block only when the sizes changed) and sets the
    // fixed early and allpass delays.
    void AllocateBuffers() override;
    void ComputeCoefficients(const HQReverbPreset& preset) override;

    // What the coefficients and delays are, for the engine's tests.
    struct Coefficients {
        int32_t input;
        uint32_t reflectionsDelay;
        uint32_t lateTaps[kGroupLines];
        int32_t earlyLevel;
        int32_t earlyGains[kGroupLines];
        uint32_t earlyDelays[kGroupLines];
        int32_t lateLevel;
        int32_t lateInputGain;
        int32_t allpass;
        int32_t matrix;
        int32_t allpassGains[kGroupLines];
        uint32_t allpassDelays[kGroupLines];
        int32_t lateGains[kGroupLines];
        uint32_t lateDelays[kGroupLines];
        int32_t damping[kGroupLines];
        int32_t dry;
        int32_t wet;
    };
    const Coefficients& GetCoefficients() const { return m_coefficients; }
    uint64_t GetDelayWords() const { return m_delayWords; }

protected:
    bool HasDelayMemory() const override { return m_delayMemory != nullptr; }

private:
    int32_t* m_delayMemory = nullptr;
    uint64_t m_delayWords = 0;
    Coefficients m_coefficients = {};
    int32_t m_inputState[2] = {};
    Line m_preDelay;
    Line m_early[kGroupLines];
    Line m_allpass[kGroupLines];
    Line m_late[kGroupLines];
    int32_t m_dampingStates[kGroupLines] = {};
    uint32_t m_counter = 0; // wraps freely; each line masks it
};

} // namespace sonq
