#pragma once

#include "sonq/src/HQReverbEngine.h"
#include "sonq/src/HQReverbRing.h"

#include <cstdint>

namespace sonq {

// The reverb's network on 16-bit delay lines in one rotating ring (HQReverbRing), the signal kept at one eighth
// of the input's scale with saturation. Each late line's damping acts on its allpass output: the allpass takes
// the line input scaled by the damping's gain (1 − c) without the recursion, and the recursion runs on the
// output. Whole groups of 16 frames go through the block path (ProcessBlocks) in 16-bit lanes, each first-order
// recursion evaluated on 16 samples at once from powers of its pole; the frames before the origin is aligned and
// after the last whole group take the per-frame path, single-precision equations on the ring's samples. Below
// 10,667 Hz, where the shortest early line is under 16 samples, every frame takes the per-frame path.
class HQReverbNeon : public HQReverbEngine {
public:
    static constexpr int kLines = 4;
    static constexpr int kPowers = 12;

    // The coefficients (int16 Q15 unless marked Q14).
    struct Coefficients {
        int16_t inputGain = 0;             // −(1 − a)²
        int16_t inputPowers[kPowers] = {}; // a¹ … a¹²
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
    // The lowest rate the block path serves.
    static constexpr float kLowestBlockRate = 10667.0f;

    // Frames each path has taken, for tests.
    struct PathCounts {
        int64_t blockFrames = 0;
        int64_t singleFrames = 0;
    };
    const PathCounts& GetPathCounts() const { return m_pathCounts; }
    // Every frame through the per-frame path (tests compare the two paths).
    void SetBlocksEnabled(bool enabled) { m_blocksEnabled = enabled; }
    // The block path's two forms give the same samples: SSE2 where the processor has it, plain C++ elsewhere.
    enum class BlockForm { kPortable, kSse2 };
    static bool HasSse2Form();
    void SetBlockForm(BlockForm form);
    BlockForm GetBlockForm() const { return m_blockForm; }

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
    // Every whole group of 16 frames of the span, the origin aligned, in the block form chosen.
    void ProcessBlocks(const int32_t* input, int32_t* output, int32_t groups);
    // The block path on one form of the lane arithmetic (HQReverbLanes.h, HQReverbLanesSse2.h).
    template <class Lanes> void RunBlocks(const int32_t* input, int32_t* output, int32_t groups);

    HQReverbRing m_ring;
    Coefficients m_coefficients;
    Delays m_delays;
    int32_t m_offsets[kOffsetCount] = {};
    // The last outputs of the input's two sections and of the late lines' recursions.
    int16_t m_inputStates[2] = {};
    int16_t m_lateStates[kLines] = {};
    PathCounts m_pathCounts;
    bool m_blocksEnabled = true;
    BlockForm m_blockForm = HasSse2Form() ? BlockForm::kSse2 : BlockForm::kPortable;
};

} // namespace sonq
