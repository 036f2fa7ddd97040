/*
 * Runs a stereo reverb built from a low-passed pre-delay line, four early lines and four late
 * lines with allpasses, all in one ring of 16-bit samples. AllocateBuffers sets the fixed delays
 * and the write offsets, ComputeCoefficients turns a preset into integer gains and the remaining
 * delays, and both end by placing the read offsets, so either may come first once the sample rate
 * is set. Process then splits a call between ProcessFrame and RunBlocks, which share offsets,
 * recursion states and coefficients. A change to the equations of one path needs its counterpart
 * in the other.
 */
#include "sonq/src/HQReverbNeon.h"

#include "sonq/src/HQReverbFormulas.h"
#include "sonq/src/HQReverbLanes.h"
#include "sonq/src/HQReverbLanesSse2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace sonq {
namespace {

using reverb::DecayGain;
using reverb::LowPassPole;
using reverb::PortableLanes;

using reverb::kEarlyLengths;
using reverb::kLateBaseLengths;

constexpr int kLines = HQReverbNeon::kLines;
// The allpass line of each late line, in late-line order.
constexpr float kAllpassLengths[kLines] = {0.0167f, 0.0200f, 0.0151f, 0.0183f};
// No read reaches the block being written.
constexpr uint32_t kShortestDelay = HQReverbRing::kBlock;

// Whole samples in a time, rounded down: 48000 Hz and 0.0151 s give 724.8, so 724.
uint32_t ToSamples(float rate, float seconds) {
    const float samples = rate * seconds;
    // Written as a negated test so that NaN gives 0 along with zero and negative products.
    if (!(samples > 0.0f)) {
        return 0;
    }
    // Converting a float of 2^32 or more to uint32_t is undefined, so it saturates first.
    return samples >= 4294967296.0f ? 0xffffffffu : static_cast<uint32_t>(samples);
}

// value·2^bits truncated and saturated to 16 bits (NaN gives 0).
int16_t ToQ16(double value, int bits) {
    // With 15 bits a value of 1.0 scales to 32768 and is held as 32767, while −1.0 fits exactly as
    // −32768. With 14 bits 1.0 is exactly 16384.
    const double scaled = std::ldexp(value, bits);
    if (std::isnan(scaled)) {
        return 0;
    }
    return static_cast<int16_t>(std::clamp(std::trunc(scaled), -32768.0, 32767.0));
}

int16_t Saturate16(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int16_t>(std::clamp(std::trunc(value), -32768.0f, 32767.0f));
}

float Q15(int16_t value) {
    return static_cast<float>(value) / 32768.0f;
}

float Q14(int16_t value) {
    return static_cast<float>(value) / 16384.0f;
}

// Entry i holds sign·base^(i+1). The running power stays in double, so the truncation of one entry
// does not carry into the next: base 0.5 gives 16384, 8192, 4096 and so on.
void FillPowers(int16_t (&powers)[HQReverbNeon::kPowers], double base, double sign) {
    double power = 1.0;
    for (int16_t& entry : powers) {
        power *= base;
        entry = ToQ16(sign * power, 15);
    }
}

} // namespace

int16_t HQReverbNeon::EntrySample(int32_t left, int32_t right) {
    // The sum is taken in 64 bits because two full-scale 32-bit samples overflow 32. The shift
    // rounds down, so a sum of −1 stays −1, and a sum of 262144 gives 32768, which is clamped to
    // 32767.
    const int64_t sum = (int64_t{left} + right) >> 3;
    return static_cast<int16_t>(std::clamp<int64_t>(sum, -32768, 32767));
}

void HQReverbNeon::AllocateBuffers() {
    if (!m_ring.Allocate(sampleRate)) {
        return;
    }
    // The early and allpass delays are fixed with the ring.
    for (int i = 0; i < kLines; ++i) {
        m_delays.early[i] = ToSamples(sampleRate, kEarlyLengths[i]);
        m_delays.allpass[i] = ToSamples(sampleRate, kAllpassLengths[i]);
    }
    // Write offsets are relative to the ring's origin and must be set before PlaceReads, which
    // derives the read offsets from them.
    m_offsets[kPreDelayWrite] = m_ring.WriteOffset(HQReverbRing::kPreDelay);
    for (int i = 0; i < kLines; ++i) {
        m_offsets[kEarlyWrite + i] = m_ring.WriteOffset(HQReverbRing::kFirstEarly + i);
        m_offsets[kAllpassWrite + i] = m_ring.WriteOffset(HQReverbRing::kFirstAllpass + i);
        m_offsets[kLateWrite + i] = m_ring.WriteOffset(HQReverbRing::kFirstLate + i);
    }
    // The recursions start from silence, matching newly allocated lines.
    std::fill(std::begin(m_inputStates), std::end(m_inputStates), int16_t{0});
    std::fill(std::begin(m_lateStates), std::end(m_lateStates), int16_t{0});
    PlaceReads();
}

int32_t HQReverbNeon::ReadOffset(int writeOffset, uint32_t delay) const {
    // Offsets count bytes, two to a sample. With origin and start both at sample 0, a write offset
    // of 200 and a delay of 150 samples give −100, which lies before the buffer; a ring of 1000
    // samples moves it to 1900. One wrap is enough only while the delay is no longer than the
    // ring.
    int32_t offset = m_offsets[writeOffset] - 2 * static_cast<int32_t>(delay);
    if (m_ring.GetOrigin() + offset / 2 < m_ring.GetStart()) {
        offset += 2 * static_cast<int32_t>(m_ring.GetLength());
    }
    return offset;
}

void HQReverbNeon::PlaceReads() {
    // Coefficients may be computed before the ring exists. The delays are then just stored, and
    // AllocateBuffers places the reads later.
    if (!m_ring.HasBuffer()) {
        return;
    }
    m_offsets[kReflectionsRead] = ReadOffset(kPreDelayWrite, m_delays.reflections);
    for (int i = 0; i < kLines; ++i) {
        m_offsets[kTapRead + i] = ReadOffset(kPreDelayWrite, m_delays.taps[i]);
        m_offsets[kEarlyRead + i] = ReadOffset(kEarlyWrite + i, m_delays.early[i]);
        m_offsets[kAllpassRead + i] = ReadOffset(kAllpassWrite + i, m_delays.allpass[i]);
        m_offsets[kLateRead + i] = ReadOffset(kLateWrite + i, m_delays.late[i]);
    }
}

void HQReverbNeon::ComputeCoefficients(const HQReverbPreset& preset) {
    Coefficients& c = m_coefficients;
    const float rate = sampleRate;
    const float density = preset.density;
    const float decayTime = preset.decayTime;
    const double diffusionCubed = std::pow(static_cast<double>(preset.diffusion), 3.0);

    // The input's two sections share one pole, taken even at a gain near 1.
    const float inputGain = std::min(0.9999f, std::max(preset.gainHF, 0.0001f));
    const double a = LowPassPole(inputGain, preset.hfReference, rate);
    // Each section has a gain of 1 / (1 − a) at 0 Hz, so (1 − a)² brings the pair back to unity.
    // Stored negated, the largest value, at a = 0, is exactly −32768, whereas +1.0 would lose a
    // step.
    c.inputGain = ToQ16(-(1.0 - a) * (1.0 - a), 15);
    FillPowers(c.inputPowers, a, 1.0);

    // A group of 16 frames reads its lines before writing them, so a shorter delay would need
    // samples the group has not produced yet. A delay of zero therefore becomes 16 samples.
    m_delays.reflections = std::max(kShortestDelay, ToSamples(rate, preset.reflectionsDelay));
    float taps[kLines];
    reverb::LateTapTimes(preset, taps);
    for (int k = 0; k < kLines; ++k) {
        m_delays.taps[k] = std::max(kShortestDelay, ToSamples(rate, taps[k]));
    }

    for (int i = 0; i < kLines; ++i) {
        // 2^−9.9657 is about 0.001, so a line as long as lateReverbDelay falls by 60 dB in one
        // pass, and one half as long by 30 dB.
        c.earlyGains[i] = ToQ16(std::exp2(static_cast<double>(-9.965700149536133f) * kEarlyLengths[i] /
                                          static_cast<double>(preset.lateReverbDelay)),
                                15);
    }
    // With diagonal d and spread s, d² + 3s² = 1, so the feedback matrix keeps energy. Diffusion 0
    // gives d = 1 and s = 0; diffusion 1 gives d = s = 0.5. The matrix is applied divided by d,
    // with s/d between 0 and 1, and the missing factor d is multiplied into the feedback gains and
    // the late output level below.
    const float diagonal = static_cast<float>(1.0 - 0.5 * diffusionCubed);
    const double spread = std::sqrt((1.0 - static_cast<double>(diagonal) * diagonal) / 3.0);
    c.matrix = ToQ16(-(spread / diagonal), 15);
    c.dry = static_cast<int32_t>(preset.dryGain * 4096.0f);
    // The levels are Q15 but the output sum is scaled down by only 12 bits, which multiplies by 8
    // and undoes the one-eighth scale of the network.
    c.lateLevel = ToQ16(static_cast<double>(preset.wetGain) * preset.gain * preset.lateReverbGain * diagonal, 15);
    c.earlyLevel = ToQ16(static_cast<double>(preset.wetGain) * preset.gain * preset.reflectionsGain, 15);

    const double lateInputGain = std::min(1.0, reverb::LateInputGain(preset));
    const double allpass = 0.6000000238418579 * diffusionCubed;

    const float hfRatio = reverb::HighFrequencyRatio(preset);

    for (int k = 0; k < kLines; ++k) {
        const float length = kLateBaseLengths[k] * (density * 4.0f + 1.0f);
        m_delays.late[k] = std::max(kShortestDelay, ToSamples(rate, length));
        const double lineGain = DecayGain(length, decayTime);
        double damping = 0.0;
        if (hfRatio < 1.0f) {
            const float highGain = static_cast<float>(DecayGain(length, static_cast<double>(decayTime) * hfRatio));
            // Damping begins only when the high-frequency gain drops below about a quarter of the
            // line's gain. A share of 0.2 gives ratio 0.8 and power 0.64; a share of 0.25 or more
            // leaves the pole at 0. The floor of 0.1 keeps the power at 0.01 or above.
            const float ratio = std::max(highGain / (0.25f * static_cast<float>(lineGain)), 0.1f);
            const float power = ratio * ratio;
            if (power < 0.9999f) {
                damping = std::min(LowPassPole(power, preset.hfReference, rate), 0.98f);
            }
        }
        const double allpassGain = DecayGain(kAllpassLengths[k], decayTime);
        const double feedback = lineGain * diagonal;
        Coefficients::Late& late = c.late[k];
        // With x the line input, v the decayed allpass read and g the allpass gain, the output is
        // v − g·x and the stored value is x + g·output, which expands to (1 − g²)·x + g·v. Folding
        // the input, feedback and damping gains in leaves three products per sum.
        late.cT = ToQ16((1.0 - allpass * allpass) * (1.0 - damping) * lateInputGain, 14);
        late.cL = ToQ16((1.0 - allpass * allpass) * (1.0 - damping) * feedback, 14);
        late.cA = ToQ16(allpass * allpassGain, 14);
        late.pT = ToQ16(-allpass * (1.0 - damping) * lateInputGain, 14);
        late.pL = ToQ16(-allpass * (1.0 - damping) * feedback, 14);
        late.pA = ToQ16(allpassGain, 14);
        FillPowers(late.dampingPowers, damping, 1.0);
    }
    // The tap, reflections and late delays have changed, so their read offsets must follow before
    // the next frame runs.
    PlaceReads();
}

// Input and output are interleaved stereo and may be the same buffer: both paths take the input
// they need for a frame before writing that frame's output.
void HQReverbNeon::Process(const int32_t* input, int32_t* output, int32_t frames) {
    BeginBlock(frames);
    if (frames <= 0) {
        return;
    }
    if (!m_ring.HasBuffer()) {
        std::memmove(output, input, static_cast<size_t>(frames) * 2 * sizeof(int32_t));
        return;
    }
    int32_t frame = 0;
    // The frame counter is shared by all the spans, so each one continues where the last stopped.
    const auto single = [&](int32_t until) {
        for (; frame < until; ++frame) {
            ProcessFrame(input + 2 * frame, output + 2 * frame);
            ++m_pathCounts.singleFrames;
        }
    };
    if (!m_blocksEnabled || sampleRate < kLowestBlockRate) {
        single(frames);
        return;
    }
    const auto originPhase = [&] {
        return static_cast<int32_t>((m_ring.GetOrigin() - m_ring.GetStart()) % HQReverbRing::kBlock);
    };
    // Frames needed to bring the origin to a multiple of 16. At phase 5, a call of 40 frames runs
    // 11 singly, one group of 16, then 13 singly; at phase 0 the outer remainder turns 16 into 0.
    const int32_t toAligned = (HQReverbRing::kBlock - originPhase()) % HQReverbRing::kBlock;
    single(std::min(frames, toAligned));
    const int32_t groups = (frames - frame) / HQReverbRing::kBlock;
    if (groups > 0) {
        ProcessBlocks(input + 2 * frame, output + 2 * frame, groups);
        frame += groups * HQReverbRing::kBlock;
        m_pathCounts.blockFrames += int64_t{groups} * HQReverbRing::kBlock;
    }
    single(frames);
}

// Runs the steps of ProcessFrame on 16 frames at a time. Every offset stays fixed within a group
// and moves once at its end.
template <class Lanes> void HQReverbNeon::RunBlocks(const int32_t* input, int32_t* output, int32_t groups) {
    using Block = typename Lanes::Block;
    constexpr int kLanes = HQReverbRing::kBlock;
    const Coefficients& c = m_coefficients;
    HQReverbRing& ring = m_ring;
    const typename Lanes::Powers inputPowers = Lanes::PreparePowers(c.inputPowers);
    typename Lanes::Powers dampingPowers[kLines];
    for (int k = 0; k < kLines; ++k) {
        dampingPowers[k] = Lanes::PreparePowers(c.late[k].dampingPowers);
    }
    const auto read = [&](int offset) { return Lanes::Load(ring.ReadAddress16(m_offsets[offset])); };
    alignas(32) int16_t written[kLanes];
    const auto write = [&](int offset, const Block& block) {
        Lanes::Store(block, written);
        ring.Write16(m_offsets[offset], written);
    };

    for (int32_t group = 0; group < groups; ++group, input += 2 * kLanes, output += 2 * kLanes) {
        // Early.
        Block early[kLines];
        for (int i = 0; i < kLines; ++i) {
            early[i] = Lanes::MultiplyHigh(read(kEarlyRead + i), c.earlyGains[i]);
        }
        // Saturating sums depend on their order: 30000 + 10000 − 10000 gives 22767 from the left
        // but 30000 if the last two are added first. Regrouping these terms can change loud
        // output.
        const Block mixed =
            Lanes::AddSaturated(Lanes::AddSaturated(Lanes::HalvingAdd(early[0], early[1]), read(kReflectionsRead)),
                                Lanes::HalvingAdd(early[2], early[3]));
        Block earlyInputs[kLines];
        for (int i = 0; i < kLines; ++i) {
            earlyInputs[i] = Lanes::SubtractSaturated(mixed, early[i]);
            write(kEarlyWrite + i, earlyInputs[i]);
        }

        // Late: 32-bit sums of the three reads, narrowed by 14 with saturation; the bias of 2, then the damping.
        Block late[kLines];
        for (int k = 0; k < kLines; ++k) {
            const Coefficients::Late& line = c.late[k];
            const Block tap = read(kTapRead + k);
            const Block fed = read(kLateRead + k);
            const Block allpass = read(kAllpassRead + k);
            write(kAllpassWrite + k, Lanes::Combine(tap, fed, allpass, line.cT, line.cL, line.cA));
            const Block out = Lanes::AddSaturated(Lanes::Combine(tap, fed, allpass, line.pT, line.pL, line.pA), 2);
            late[k] = Lanes::Recurse(out, dampingPowers[k], m_lateStates[k]);
        }

        // The matrix, its coefficient negated in the table.
        const auto add = [](const Block& x, const Block& y) { return Lanes::AddSaturated(x, y); };
        const auto subtract = [](const Block& x, const Block& y) { return Lanes::SubtractSaturated(x, y); };
        const auto scaled = [&](const Block& x) { return Lanes::MultiplyHigh(x, c.matrix); };
        // With s/d = 1 and only late[0] at 100, the four results are 100, 100, −100 and −100. The
        // factor d = 0.5 applied later makes them ±50, whose squares sum to the original 10000.
        const Block fedBack[kLines] = {
            subtract(late[2], scaled(add(subtract(late[0], late[1]), late[3]))),
            subtract(late[0], scaled(add(subtract(late[1], late[2]), late[3]))),
            add(late[3], scaled(add(add(late[0], late[1]), late[2]))),
            subtract(late[1], scaled(add(subtract(late[2], late[0]), late[3]))),
        };
        for (int k = 0; k < kLines; ++k) {
            write(kLateWrite + k, fedBack[k]);
        }

        // Input: the entry, the first section on its negated gain, negated back, the second section.
        alignas(32) int16_t entries[kLanes];
        for (int j = 0; j < kLanes; ++j) {
            entries[j] = EntrySample(input[2 * j], input[2 * j + 1]);
        }
        // The state is kept with its true sign, but this section runs negated. Widening first lets
        // −32768 become 32767 instead of wrapping back to itself.
        int16_t negated = PortableLanes::Saturate(-int32_t{m_inputStates[0]});
        Block entry = Lanes::Recurse(Lanes::MultiplyHigh(Lanes::Load(entries), c.inputGain), inputPowers, negated);
        entry = Lanes::Negate(entry);
        // The recursion was given a negated copy, so the state is stored from the last lane once
        // the sign is restored.
        m_inputStates[0] = Lanes::Last(entry);
        entry = Lanes::Recurse(entry, inputPowers, m_inputStates[1]);
        write(kPreDelayWrite, entry);

        // Output, in 32 bits.
        alignas(32) int16_t lateLeft[kLanes], lateRight[kLanes], earlyLeft[kLanes], earlyRight[kLanes];
        Lanes::Store(fedBack[1], lateLeft);
        Lanes::Store(fedBack[3], lateRight);
        Lanes::Store(earlyInputs[0], earlyLeft);
        Lanes::Store(earlyInputs[1], earlyRight);
        for (int j = 0; j < kLanes; ++j) {
            // A product of two 16-bit values fits in 32 bits, and the sum is 64-bit. A level of
            // 0.5 is 16384, so a sample of 1000 adds 16384000 >> 12 = 4000.
            const int64_t left = int64_t{c.dry} * input[2 * j] + int32_t{c.lateLevel} * lateLeft[j] +
                                 int32_t{c.earlyLevel} * earlyLeft[j];
            const int64_t right = int64_t{c.dry} * input[2 * j + 1] + int32_t{c.lateLevel} * lateRight[j] +
                                  int32_t{c.earlyLevel} * earlyRight[j];
            output[2 * j] = static_cast<int32_t>(std::clamp<int64_t>(left >> 12, INT32_MIN, INT32_MAX));
            output[2 * j + 1] = static_cast<int32_t>(std::clamp<int64_t>(right >> 12, INT32_MIN, INT32_MAX));
        }
        ring.Advance(kLanes, m_offsets, kOffsetCount);
    }
}

bool HQReverbNeon::HasSse2Form() {
#if defined(__SSE2__)
    return true;
#else
    return false;
#endif
}

void HQReverbNeon::SetBlockForm(BlockForm form) {
    // Asking for SSE2 in a build without it selects the portable form, so GetBlockForm reports
    // what will really run.
    m_blockForm = form == BlockForm::kSse2 && !HasSse2Form() ? BlockForm::kPortable : form;
}

void HQReverbNeon::ProcessBlocks(const int32_t* input, int32_t* output, int32_t groups) {
#if defined(__SSE2__)
    if (m_blockForm == BlockForm::kSse2) {
        RunBlocks<reverb::Sse2Lanes>(input, output, groups);
        return;
    }
#endif
    RunBlocks<PortableLanes>(input, output, groups);
}

// One frame in floating point, cut back to 16 bits wherever a value enters a line or a state, so
// the block path can continue from it.
void HQReverbNeon::ProcessFrame(const int32_t* input, int32_t* output) {
    const Coefficients& c = m_coefficients;
    HQReverbRing& ring = m_ring;

    // Input: two sections on one pole, at one eighth of the input's scale.
    const float x = EntrySample(input[0], input[1]);
    const float a = Q15(c.inputPowers[0]);
    // The stored gain is negative, so the minus sign makes the section positive here.
    m_inputStates[0] = Saturate16(-Q15(c.inputGain) * x + a * m_inputStates[0]);
    m_inputStates[1] = Saturate16(m_inputStates[0] + a * m_inputStates[1]);
    const int16_t entry = m_inputStates[1];

    // Early: the reflections tap and the halved pairs of the decayed lines, each line minus its own.
    float early[kLines];
    for (int i = 0; i < kLines; ++i) {
        early[i] = Q15(c.earlyGains[i]) * ring.ReadSample(m_offsets[kEarlyRead + i]);
    }
    const float mixed =
        ring.ReadSample(m_offsets[kReflectionsRead]) + (early[0] + early[1]) / 2.0f + (early[2] + early[3]) / 2.0f;
    int16_t earlyInputs[kLines];
    for (int i = 0; i < kLines; ++i) {
        earlyInputs[i] = Saturate16(mixed - early[i]);
        ring.WriteSample(m_offsets[kEarlyWrite + i], earlyInputs[i]);
    }

    // Late: the allpass takes the damped share of the input, the damping recursion runs on its output.
    float late[kLines];
    for (int k = 0; k < kLines; ++k) {
        const Coefficients::Late& line = c.late[k];
        const float tap = ring.ReadSample(m_offsets[kTapRead + k]);
        const float fed = ring.ReadSample(m_offsets[kLateRead + k]);
        const float allpass = ring.ReadSample(m_offsets[kAllpassRead + k]);
        ring.WriteSample(m_offsets[kAllpassWrite + k],
                         Saturate16(Q14(line.cT) * tap + Q14(line.cL) * fed + Q14(line.cA) * allpass));
        // The state on the right is still the previous frame's output; the new one replaces it and
        // feeds the matrix.
        m_lateStates[k] = Saturate16(Q14(line.pT) * tap + Q14(line.pL) * fed + Q14(line.pA) * allpass +
                                     Q15(line.dampingPowers[0]) * m_lateStates[k]);
        late[k] = m_lateStates[k];
    }

    // The orthogonal matrix back into the late lines.
    const float p = -Q15(c.matrix);
    const int16_t fedBack[kLines] = {
        Saturate16(late[2] + p * (late[0] - late[1] + late[3])),
        Saturate16(late[0] + p * (late[1] - late[2] + late[3])),
        Saturate16(late[3] - p * (late[0] + late[1] + late[2])),
        Saturate16(late[1] + p * (late[2] - late[0] + late[3])),
    };
    for (int k = 0; k < kLines; ++k) {
        ring.WriteSample(m_offsets[kLateWrite + k], fedBack[k]);
    }
    ring.WriteSample(m_offsets[kPreDelayWrite], entry);

    const int64_t left =
        int64_t{c.dry} * input[0] + int64_t{c.lateLevel} * fedBack[1] + int64_t{c.earlyLevel} * earlyInputs[0];
    const int64_t right =
        int64_t{c.dry} * input[1] + int64_t{c.lateLevel} * fedBack[3] + int64_t{c.earlyLevel} * earlyInputs[1];
    // Division rounds toward zero while the block path's shift rounds down, so a sum of −1 gives 0
    // here and −1 there.
    output[0] = static_cast<int32_t>(std::clamp<int64_t>(left / 4096, INT32_MIN, INT32_MAX));
    output[1] = static_cast<int32_t>(std::clamp<int64_t>(right / 4096, INT32_MIN, INT32_MAX));
    // Must come last, since every read and write above uses the offsets of the current frame.
    ring.Advance(1, m_offsets, kOffsetCount);
}

} // namespace sonq
