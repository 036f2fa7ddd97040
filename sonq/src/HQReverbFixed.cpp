/*
 * Runs a reverb on interleaved stereo in integers, frame by frame, through thirteen delay rings
 * cut from a single memory block. AllocateBuffers lays the rings out for the sample rate and sets
 * the delays that depend on it alone; ComputeCoefficients turns a preset into the gains and the
 * other delays. Process first lets the base class move the parameters on, which may recompute
 * those coefficients, then takes each frame through the low-pass, the early lines and the late
 * lines to the mix. Filter states, rings and counter carry over from block to block.
 */
#include "sonq/src/HQReverbFixed.h"

#include "sonq/src/HQReverbFormulas.h"
#include "sonq/src/SonqLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace sonq {

namespace {

using reverb::DecayGain;
using reverb::kEarlyLengths;
using reverb::kLateBaseLengths;
using reverb::LowPassPole;

constexpr int kLines = HQReverbFixed::kGroupLines;

constexpr float kAllpassLengths[kLines] = {0.0151f, 0.0167f, 0.0183f, 0.0200f};
// The late rings hold the longest lines, at density 1.
constexpr float kLateRingLengths[kLines] = {0.1055f, 0.1555f, 0.2305f, 0.34f};
// The farthest late tap the parameter ranges allow (0.1 + 0.1 + 0.0211·5·11/32), and a margin.
constexpr float kLongestTap = 0.23626563f;
constexpr uint32_t kPreDelayMargin = 9;
// The allpass line each late line runs through.
constexpr int kAllpassOfLate[kLines] = {1, 3, 0, 2};

// value·2^bits truncated to 32 bits; out-of-range values saturate and NaN gives 0.
int32_t ToQ(double value, int bits) {
    const double scaled = std::ldexp(value, bits);
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (scaled <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(scaled);
}

// The samples in seconds at the rate, truncated; saturating at both ends.
uint32_t ToSamples(float rate, float seconds) {
    const float samples = rate * seconds;
    // Written as a negation so that NaN gives 0 as well.
    if (!(samples > 0.0f)) {
        return 0;
    }
    if (samples >= 4294967296.0f) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(samples);
}

// The smallest power of two strictly above n.
uint32_t RingAbove(uint64_t n) {
    // Counted in 64 bits: for n = 4294967295 a 32-bit size would shift to 0 and the loop would not
    // end.
    uint64_t size = 1;
    while (size <= n) {
        size <<= 1;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(size, uint64_t{1} << 31));
}

int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// An index below zero needs no care: unsigned subtraction wraps modulo 2^32, a multiple of the
// ring size. With counter 0, delay 72 and mask 127 the masked index is 56, which is 72 behind 128.
int64_t ReadLine(const HQReverbFixed::Line& line, uint32_t index) {
    return line.data[index & line.mask];
}

// Stored values saturate: inputs far above the 16-bit range must not wrap around inside the network.
void WriteLine(const HQReverbFixed::Line& line, uint32_t index, int64_t value) {
    line.data[index & line.mask] = Saturate(value);
}

} // namespace

HQReverbFixed::~HQReverbFixed() {
    delete[] m_delayMemory;
}

HQReverbFixed::LineSizes HQReverbFixed::ComputeLineSizes(float rate) {
    LineSizes sizes;
    // At 48000 Hz the longest tap is 11340 samples; with the margin that is 11349, so the ring
    // gets 16384 words.
    sizes.rings[0] = RingAbove(uint64_t{ToSamples(rate, kLongestTap)} + kPreDelayMargin);
    for (int i = 0; i < kLines; ++i) {
        sizes.rings[1 + i] = RingAbove(ToSamples(rate, kEarlyLengths[i]));
        sizes.rings[1 + kLines + i] = RingAbove(ToSamples(rate, kAllpassLengths[i]));
        sizes.rings[1 + 2 * kLines + i] = RingAbove(ToSamples(rate, kLateRingLengths[i]));
    }
    for (uint32_t ring : sizes.rings) {
        sizes.total += ring;
    }
    return sizes;
}

void HQReverbFixed::AllocateBuffers() {
    const LineSizes sizes = ComputeLineSizes(sampleRate);
    if (sizes.total != m_delayWords) {
        delete[] m_delayMemory;
        m_delayMemory = new (std::nothrow) int32_t[sizes.total];
        // Kept even on failure: the same sizes are not asked for again.
        m_delayWords = sizes.total;
        if (m_delayMemory == nullptr) {
            Log(kLogInfo, "Out of memory for reverb delay buffer!");
        }
    }
    // This order must match that of sizes.rings, since both are walked with the same index.
    Line* lines[kRingCount] = {&m_preDelay};
    for (int i = 0; i < kLines; ++i) {
        lines[1 + i] = &m_early[i];
        lines[1 + kLines + i] = &m_allpass[i];
        lines[1 + 2 * kLines + i] = &m_late[i];
    }
    int32_t* next = m_delayMemory;
    for (int ring = 0; ring < kRingCount; ++ring) {
        lines[ring]->data = next;
        lines[ring]->mask = sizes.rings[ring] - 1;
        if (next != nullptr) {
            next += sizes.rings[ring];
        }
    }
    for (int i = 0; i < kLines; ++i) {
        m_coefficients.earlyDelays[i] = ToSamples(sampleRate, kEarlyLengths[i]);
        m_coefficients.allpassDelays[i] = ToSamples(sampleRate, kAllpassLengths[i]);
    }
    // New memory is uninitialised and a kept block holds old sound; the lines read back over
    // positions not yet written, so both need zeros.
    if (m_delayMemory != nullptr) {
        std::memset(m_delayMemory, 0, sizeof(int32_t) * m_delayWords);
    }
}

void HQReverbFixed::ComputeCoefficients(const HQReverbPreset& preset) {
    Coefficients& c = m_coefficients;
    const float rate = sampleRate;
    const float density = preset.density;
    const float decayTime = preset.decayTime;
    const double diffusionCubed = std::pow(static_cast<double>(preset.diffusion), 3.0);

    // Two passes with power gain g each give amplitude gain g, so the gain goes in unsquared. The
    // floor keeps it off 0, where the pole is 1 and the filter takes in nothing; close to 1 the
    // formula would divide by almost 0.
    const float inputGain = std::max(preset.gainHF, 0.0001f);
    c.input = inputGain < 0.9999f ? ToQ(LowPassPole(inputGain, preset.hfReference, rate), 14) : 0;

    c.reflectionsDelay = ToSamples(rate, preset.reflectionsDelay);
    float taps[kLines];
    reverb::LateTapTimes(preset, taps);
    for (int k = 0; k < kLines; ++k) {
        c.lateTaps[k] = ToSamples(rate, taps[k]);
    }

    c.earlyLevel = ToQ(preset.gain * preset.reflectionsGain, 12);
    // The early lines fall 60 dB over lateReverbDelay.
    for (int i = 0; i < kLines; ++i) {
        c.earlyGains[i] = ToQ(std::exp2(static_cast<double>(-9.965700149536133f) * kEarlyLengths[i] /
                                        static_cast<double>(preset.lateReverbDelay)),
                              14);
    }

    // The matrix's diagonal, folded into the late line gains.
    const float diagonal = static_cast<float>(1.0 - 0.5 * diffusionCubed);
    const int32_t diagonalQ = ToQ(diagonal, 14);
    // The late values that Process sends to the output do not have the diagonal applied yet, so
    // their level takes the factor here.
    c.lateLevel = Saturate(((int64_t{ToQ(preset.gain, 12)} * ToQ(preset.lateReverbGain, 14)) >> 14) * diagonalQ >> 14);

    c.lateInputGain = std::min(ToQ(reverb::LateInputGain(preset), 14), 16384);

    c.allpass = ToQ(0.6000000238418579 * diffusionCubed, 12);
    // Orthogonality needs diagonal² + 3·m² = 1; m is divided by the diagonal because that factor
    // sits in the line gains. Diffusion 1 gives diagonal 0.5, m 0.5 and a quotient of 1, or 2048
    // in Q11; diffusion 0 gives 0, and the lines only change places.
    c.matrix = ToQ(std::sqrt((1.0f - diagonal * diagonal) / 3.0f) / diagonal, 11);
    for (int i = 0; i < kLines; ++i) {
        c.allpassGains[i] = ToQ(DecayGain(kAllpassLengths[i], decayTime), 12);
    }

    const float hfRatio = reverb::HighFrequencyRatio(preset);

    for (int k = 0; k < kLines; ++k) {
        const float length = kLateBaseLengths[k] * (density * 4.0f + 1.0f);
        c.lateDelays[k] = ToSamples(rate, length);
        const int32_t lineGain = ToQ(DecayGain(length, decayTime), 12);
        float damping = 0.0f;
        if (hfRatio < 1.0f) {
            const float highGain = static_cast<float>(DecayGain(length, static_cast<double>(decayTime) * hfRatio));
            // The line gain is read as Q14 here, so the ratio is four times the gains' quotient.
            const float ratio = std::max(highGain / (static_cast<float>(lineGain) * 0.00006103515625f), 0.1f);
            const float power = ratio * ratio;
            if (power < 0.9999f) {
                damping = std::min(LowPassPole(power, preset.hfReference, rate), 0.98f);
            }
        }
        c.damping[k] = ToQ(damping, 12);
        c.lateGains[k] = Saturate((int64_t{lineGain} * diagonalQ) >> 14);
    }

    c.dry = ToQ(preset.dryGain, 12);
    c.wet = ToQ(preset.wetGain, 12);
}

// BeginBlock comes before the test for delay memory, so the ramps and the tail move on even while
// the output is silence.
void HQReverbFixed::Process(const int32_t* input, int32_t* output, int32_t frames) {
    BeginBlock(frames);
    if (frames <= 0) {
        return;
    }
    if (m_delayMemory == nullptr) {
        std::fill_n(output, static_cast<size_t>(frames) * 2, 0);
        return;
    }
    const Coefficients& c = m_coefficients;
    for (int32_t frame = 0; frame < frames; ++frame) {
        // Both inputs are copied before the frame's output is written, so input and output may be
        // the same buffer.
        const int64_t inLeft = input[2 * frame];
        const int64_t inRight = input[2 * frame + 1];
        const uint32_t n = m_counter;

        // Input: mono, low-passed twice by the same pole.
        const int64_t sum = inLeft + inRight;
        const int64_t once = Saturate(sum + (((m_inputState[0] - sum) * c.input) >> 14));
        const int64_t twice = Saturate(once + (((m_inputState[1] - once) * c.input) >> 14));
        m_inputState[0] = static_cast<int32_t>(once);
        m_inputState[1] = static_cast<int32_t>(twice);
        // Written before the taps are read, so a delay of 0 reads this frame's sample.
        WriteLine(m_preDelay, n, twice);

        // Early: each line takes the tap and half the sum of the decayed outputs, minus its own.
        int64_t early[kLines];
        int64_t earlySum = 0;
        for (int i = 0; i < kLines; ++i) {
            early[i] = (ReadLine(m_early[i], n - c.earlyDelays[i]) * c.earlyGains[i]) >> 14;
            earlySum += early[i];
        }
        const int64_t mixed = ReadLine(m_preDelay, n - c.reflectionsDelay) + (earlySum >> 1);
        for (int i = 0; i < kLines; ++i) {
            WriteLine(m_early[i], n, mixed - early[i]);
        }
        const int64_t earlyLeft = mixed - early[0];
        const int64_t earlyRight = mixed - early[1];

        // Late: decayed line plus tap, damped, then through the line's allpass.
        int64_t late[kLines];
        for (int k = 0; k < kLines; ++k) {
            int64_t value = ((c.lateGains[k] * ReadLine(m_late[k], n - c.lateDelays[k])) >> 12) +
                            ((ReadLine(m_preDelay, n - c.lateTaps[k]) * c.lateInputGain) >> 14);
            value += ((m_dampingStates[k] - value) * c.damping[k]) >> 12;
            m_dampingStates[k] = Saturate(value);
            const int a = kAllpassOfLate[k];
            // A sample of 1000 into an empty allpass with coefficient 2457 (0.6) comes out as −599
            // and leaves 640 in the ring.
            late[k] = ((c.allpassGains[a] * ReadLine(m_allpass[a], n - c.allpassDelays[a])) >> 12) -
                      ((m_dampingStates[k] * int64_t{c.allpass}) >> 12);
            WriteLine(m_allpass[a], n, m_dampingStates[k] + ((c.allpass * late[k]) >> 12));
        }

        // The orthogonal feedback matrix back into the long lines.
        const int64_t p = c.matrix;
        // With the coefficient at 2048, a lone late[0] of 1000 becomes 1000, 1000, −1000, −1000:
        // four times the energy, which the diagonal of 0.5 in the late line gains takes out again
        // when the lines are read.
        const int64_t fed[kLines] = {
            late[2] + ((p * (late[0] - late[1] + late[3])) >> 11),
            late[0] + ((p * (late[1] - late[2] + late[3])) >> 11),
            late[3] + ((p * -(late[0] + late[1] + late[2])) >> 11),
            late[1] + ((p * (late[2] - late[0] + late[3])) >> 11),
        };
        for (int k = 0; k < kLines; ++k) {
            WriteLine(m_late[k], n, fed[k]);
        }
        m_counter = n + 1;

        // Products stay in 64 bits; only the final mix is narrowed, with saturation, so an
        // overload clips instead of wrapping.
        const int64_t wetLeft = (c.earlyLevel * earlyLeft + c.lateLevel * fed[1]) >> 12;
        const int64_t wetRight = (c.earlyLevel * earlyRight + c.lateLevel * fed[3]) >> 12;
        output[2 * frame] = Saturate((c.dry * inLeft + c.wet * wetLeft) >> 12);
        output[2 * frame + 1] = Saturate((c.dry * inRight + c.wet * wetRight) >> 12);
    }
}

} // namespace sonq
