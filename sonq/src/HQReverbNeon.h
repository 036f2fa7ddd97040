#pragma once

#include "sonq/src/HQReverbEngine.h"
#include "sonq/src/HQReverbRing.h"

#include <cstdint>

namespace sonq {

// The reverb's network on 16-bit delay lines in one rotating ring (HQReverbRing), the signal kept at one eighth
// of the input's scale with saturation. Each late line's damping acts on its allpass output: the allpass takes
// the line input scaled by the damping's gain (1 − c) without the recursion, and the recursion runs on the
// output. This is its per-frame path, single-precision equations on the ring's samples.
class HQReverbNeon : public HQReverbEngine {
public:
    static constexpr int kLines = 4;
    static constexpr int kPowers = 12;

    // The coefficients (int16 Q15 unless marked Q14).
    struct Coefficients {
        int16_t inputGain = 0;              // −(1 − a)²
        int16_t inputPowers1[kPowers] = {}; // −a¹ … −a¹²
        int16_t inputPowers2[kPowers] = {}; // a¹ … a¹²
        struct Late {
            // Q14: into the allpass cT·T + cL·L + cA·A; out pT·T + pL·L + pA·A + c·y'.
            int16_t cT = 0, cL = 0, cA = 0, pT = 0, pL = 0, pA = 0;
            int16_t dampingPowers[kPowers] = {}; // c¹ … c¹²
        } late[kLines];
        int16_t matrix = 0; // −(s/d)
        int32_t dry = 0;    // Q12
        int16_t lateLevel = 0;
        int16_t earlyLevel = 0;
        int16_t earlyGains[kLines] = {};
    };
    // Delays in samples.
    struct Delays {
        uint32_t reflections = 0;
        uint32_t taps[kLines] = {};
        uint32_t early[kLines] = {};
        uint32_t allpass[kLines] = {};
        uint32_t late[kLines] = {};
    };

    HQReverbNeon() = default;

    void Process(const int32_t* input, int32_t* output, int32_t frames) override;
    void AllocateBuffers() override;
    void ComputeCoefficients(const HQReverbPreset& preset) override;

    // The network's entry: (L + R) >> 3 saturated to 16 bits.
    static int16_t EntrySample(int32_t left, int32_t right);

    const Coefficients& GetCoefficients() const { return m_coefficients; }
    const Delays& GetDelays() const { return m_delays; }
    const HQReverbRing& GetRing() const { return m_ring; }

protected:
    bool HasDelayMemory() const override { return m_ring.HasBuffer(); }

private:
    // Offsets from the origin (bytes), in the order Advance moves them.
    enum Offset : int {
        kPreDelayWrite,
        kEarlyWrite,
        kAllpassWrite = kEarlyWrite + kLines,
        kLateWrite = kAllpassWrite + kLines,
        kReflectionsRead = kLateWrite + kLines,
        kTapRead,
        kEarlyRead = kTapRead + kLines,
        kAllpassRead = kEarlyRead + kLines,
        kLateRead = kAllpassRead + kLines,
        kOffsetCount = kLateRead + kLines,
    };

    // Every read offset from its line's write offset and delay, inside the buffer.
    void PlaceReads();
    int32_t ReadOffset(int writeOffset, uint32_t delay) const;
    void ProcessFrame(const int32_t* input, int32_t* output);

    HQReverbRing m_ring;
    Coefficients m_coefficients;
    Delays m_delays;
    int32_t m_offsets[kOffsetCount] = {};
    // The input sections' and the late lines' recursion states.
    float m_inputStates[2] = {};
    float m_lateStates[kLines] = {};
};

} // namespace sonq
