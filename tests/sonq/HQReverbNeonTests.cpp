// The reverb on 16-bit lines at one eighth scale: its edges, and its agreement with the 32-bit engine on the same
// preset (the early peaks on the same samples, the same decay time).

#include "sonq/src/HQReverbFixed.h"
#include "sonq/src/HQReverbNeon.h"
#include "tools/sound/ReverbDecay.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace hqreverb_neon_test {

using sonq::HQReverbNeon;
using sonq::HQReverbPreset;

constexpr float kRate = 32000.0f;
constexpr int32_t kBlockFrames = 1024;

// The preset in force at once, connected at the mix rate.
template <class Engine> void Start(Engine& engine, const HQReverbPreset& preset) {
    ASSERT_TRUE(engine.Connect(kRate, 2, 0));
    engine.SetParameters(preset, 0.0f);
}

// The left channel of the response to one frame of value in both channels, over seconds.
template <class Engine> std::vector<double> ImpulseResponse(Engine& engine, int32_t value, double seconds) {
    return tools::LeftImpulseResponse(engine, kRate, value, seconds, kBlockFrames);
}

// The frames of the first count local peaks of |response| above a share of its largest, in the first seconds.
std::vector<int> EarlyPeaks(const std::vector<double>& response, double seconds, double share, size_t count) {
    const size_t end = std::min(response.size() - 1, static_cast<size_t>(seconds * kRate));
    double largest = 0.0;
    for (size_t i = 0; i < end; ++i) {
        largest = std::max(largest, std::abs(response[i]));
    }
    std::vector<int> peaks;
    for (size_t i = 1; i < end && peaks.size() < count; ++i) {
        const double here = std::abs(response[i]);
        if (here > share * largest && here >= std::abs(response[i - 1]) && here > std::abs(response[i + 1])) {
            peaks.push_back(static_cast<int>(i));
        }
    }
    return peaks;
}

double DecayTime(const std::vector<double>& response) {
    return tools::DecayTimeSeconds(response, kRate);
}

TEST(HQReverbNeon, WithoutARingTheOutputIsTheInput) {
    HQReverbNeon engine;
    ASSERT_FALSE(engine.Connect(kRate, 2, 1)); // refused: no ring
    const std::vector<int32_t> input = {5, -7, 1 << 20, -(1 << 24), 0, 32767};
    std::vector<int32_t> output(input.size());
    engine.Process(input.data(), output.data(), 3);
    EXPECT_EQ(output, input);
}

TEST(HQReverbNeon, EdgesOfTheEntryTheShortestReadAndTheLevels) {
    // The entry takes (L + R) >> 3 and saturates above 262,143.
    EXPECT_EQ(HQReverbNeon::EntrySample(131071, 131072), 32767);
    EXPECT_EQ(HQReverbNeon::EntrySample(200000, 62144), 32767);
    EXPECT_EQ(HQReverbNeon::EntrySample(1 << 30, 1 << 30), 32767);
    EXPECT_EQ(HQReverbNeon::EntrySample(-(1 << 30), -(1 << 30)), -32768);
    EXPECT_EQ(HQReverbNeon::EntrySample(800, 8), 101);

    HQReverbNeon engine;
    HQReverbPreset preset;
    preset.reflectionsDelay = 0.0f;
    preset.lateReverbDelay = 0.0f;
    Start(engine, preset);
    int32_t frame[2] = {};
    engine.Process(frame, frame, 1);
    // A delay of 0 reads 16 samples back: no read reaches the samples of the block being written.
    EXPECT_EQ(engine.GetDelays().reflections, 16u);
    EXPECT_EQ(engine.GetDelays().taps[0], 16u);

    // The levels saturate: a product of 1.5 gives the level of 1.0.
    const auto earlyLevelAt = [](float product) {
        HQReverbNeon levels;
        HQReverbPreset loud;
        loud.wetGain = 1.0f;
        loud.gain = 1.0f;
        loud.reflectionsGain = product;
        Start(levels, loud);
        int32_t silent[2] = {};
        levels.Process(silent, silent, 1);
        return levels.GetCoefficients().earlyLevel;
    };
    EXPECT_EQ(earlyLevelAt(1.5f), earlyLevelAt(1.0f));
    EXPECT_EQ(earlyLevelAt(1.0f), 32767);
}

// The same preset on both engines: the early reflections peak on the same frames (± 1), and the tail falls 60 dB
// in the same time (within 5 %).
TEST(HQReverbNeon, AnImpulseAgreesWithTheThirtyTwoBitEngine) {
    HQReverbPreset preset;
    preset.dryGain = 0.0f;
    preset.wetGain = 1.0f;
    preset.gain = 1.0f;
    preset.reflectionsGain = 1.0f;
    preset.lateReverbGain = 1.0f;
    HQReverbNeon neon;
    sonq::HQReverbFixed fixed;
    Start(neon, preset);
    Start(fixed, preset);
    const std::vector<double> neonResponse = ImpulseResponse(neon, 1 << 17, 3.0);
    const std::vector<double> fixedResponse = ImpulseResponse(fixed, 1 << 17, 3.0);

    const std::vector<int> neonPeaks = EarlyPeaks(neonResponse, 0.03, 0.1, 8);
    const std::vector<int> fixedPeaks = EarlyPeaks(fixedResponse, 0.03, 0.1, 8);
    ASSERT_GE(fixedPeaks.size(), 3u);
    ASSERT_EQ(neonPeaks.size(), fixedPeaks.size())
        << ::testing::PrintToString(neonPeaks) << " against " << ::testing::PrintToString(fixedPeaks);
    for (size_t i = 0; i < neonPeaks.size(); ++i) {
        EXPECT_NEAR(neonPeaks[i], fixedPeaks[i], 1) << "peak " << i;
    }
    const double neonDecay = DecayTime(neonResponse);
    const double fixedDecay = DecayTime(fixedResponse);
    RecordProperty("decay_ms", std::to_string(std::lround(neonDecay * 1000)) + " vs " +
                                   std::to_string(std::lround(fixedDecay * 1000)));
    EXPECT_NEAR(neonDecay, fixedDecay, 0.05 * fixedDecay);
    EXPECT_NEAR(fixedDecay, preset.decayTime, 0.25 * preset.decayTime);
}

// Stereo noise at half of the 16-bit range in each channel, as a loud mix reaches the bus.
std::vector<int32_t> Noise(int32_t frames, uint32_t seed) {
    std::vector<int32_t> samples(2 * static_cast<size_t>(frames));
    for (int32_t& sample : samples) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<int32_t>(seed >> 17) - 16384;
    }
    return samples;
}

std::vector<int32_t> RunThrough(HQReverbNeon& engine, const std::vector<int32_t>& input, int32_t blockFrames) {
    std::vector<int32_t> output(input.size());
    const int32_t frames = static_cast<int32_t>(input.size() / 2);
    for (int32_t at = 0; at < frames; at += blockFrames) {
        engine.Process(input.data() + 2 * at, output.data() + 2 * at, std::min(blockFrames, frames - at));
    }
    return output;
}

// From an aligned origin whole groups go to the block path; the frames after them leave the origin unaligned,
// so the next call first takes the frames up to the next group per frame.
TEST(HQReverbNeon, WholeGroupsOfSixteenFramesTakeTheBlockPath) {
    HQReverbNeon engine;
    Start(engine, HQReverbPreset());
    std::vector<int32_t> buffer(2 * 512);
    const auto counts = [&] {
        return std::make_pair(engine.GetPathCounts().blockFrames, engine.GetPathCounts().singleFrames);
    };
    engine.Process(buffer.data(), buffer.data(), 512);
    EXPECT_EQ(counts(), std::make_pair(int64_t{512}, int64_t{0}));
    engine.Process(buffer.data(), buffer.data(), 100);
    EXPECT_EQ(counts(), std::make_pair(int64_t{512 + 96}, int64_t{4}));
    engine.Process(buffer.data(), buffer.data(), 12);
    EXPECT_EQ(counts(), std::make_pair(int64_t{512 + 96}, int64_t{16}));
    engine.Process(buffer.data(), buffer.data(), 16);
    EXPECT_EQ(counts(), std::make_pair(int64_t{512 + 96 + 16}, int64_t{16}));
}

// Below 10,667 Hz the shortest early line is under 16 samples: every frame goes the per-frame path, and the output
// is that path's exactly.
TEST(HQReverbNeon, AtEightThousandHertzNoBlockIsTaken) {
    HQReverbNeon engine;
    HQReverbNeon reference;
    for (HQReverbNeon* e : {&engine, &reference}) {
        ASSERT_TRUE(e->Connect(8000.0f, 2, 0));
        e->SetParameters(HQReverbPreset(), 0.0f);
    }
    reference.SetBlocksEnabled(false);
    const std::vector<int32_t> input = Noise(8000, 3);
    EXPECT_EQ(RunThrough(engine, input, 256), RunThrough(reference, input, 256));
    EXPECT_EQ(engine.GetPathCounts().blockFrames, 0);
    EXPECT_EQ(engine.GetPathCounts().singleFrames, 8000);
}

// Ten seconds of noise through both paths: what the block path's lane arithmetic changes is at least 40 dB below
// the signal.
TEST(HQReverbNeon, TheBlockPathAgreesWithThePerFramePathOnNoise) {
    HQReverbPreset preset;
    preset.dryGain = 0.0f;
    preset.wetGain = 1.0f;
    preset.gain = 1.0f;
    HQReverbNeon blocks;
    HQReverbNeon frames;
    Start(blocks, preset);
    Start(frames, preset);
    frames.SetBlocksEnabled(false);
    const std::vector<int32_t> input = Noise(10 * static_cast<int32_t>(kRate), 7);
    const std::vector<int32_t> fromBlocks = RunThrough(blocks, input, 1024);
    const std::vector<int32_t> fromFrames = RunThrough(frames, input, 1024);
    EXPECT_GT(blocks.GetPathCounts().blockFrames, 9 * static_cast<int64_t>(kRate));
    double signal = 0.0;
    double difference = 0.0;
    for (size_t i = 0; i < fromFrames.size(); ++i) {
        signal += static_cast<double>(fromFrames[i]) * fromFrames[i];
        const double d = static_cast<double>(fromBlocks[i]) - fromFrames[i];
        difference += d * d;
    }
    ASSERT_GT(signal, 0.0);
    const double db = 10.0 * std::log10(difference / signal);
    RecordProperty("difference_db", static_cast<int>(std::lround(db)));
    EXPECT_LT(db, -40.0);
}

} // namespace hqreverb_neon_test

namespace hqreverb_neon_test {

// The block path's SSE2 form against its plain C++ form: the same output sample for sample, and the same ring,
// on presets that reach the saturating edges (a full matrix, levels of 1, inputs past the entry's limit).
TEST(HQReverbNeon, BothFormsOfTheBlockPathGiveTheSameOutput) {
    if (!HQReverbNeon::HasSse2Form()) {
        GTEST_SKIP() << "no SSE2 on this processor";
    }
    struct Case {
        const char* what;
        float rate;
        int32_t amplitude; // of the noise in each channel
        HQReverbPreset preset;
    };
    HQReverbPreset loud;
    loud.wetGain = 1.0f;
    loud.gain = 1.0f;
    loud.reflectionsGain = 1.0f;
    loud.lateReverbGain = 1.0f;
    loud.decayTime = 20.0f;
    HQReverbPreset dark;
    dark.gainHF = 0.05f;
    dark.decayHfRatio = 0.1f;
    dark.diffusion = 0.3f;
    dark.density = 0.2f;
    dark.reflectionsDelay = 0.0f;
    const Case cases[] = {
        {"the default preset", kRate, 1 << 14, HQReverbPreset()},
        {"levels of 1, saturating", kRate, 1 << 20, loud},
        {"strong damping at 44100 Hz", 44100.0f, 1 << 15, dark},
    };
    for (const Case& c : cases) {
        HQReverbNeon sse2;
        HQReverbNeon portable;
        for (HQReverbNeon* engine : {&sse2, &portable}) {
            ASSERT_TRUE(engine->Connect(c.rate, 2, 0));
            engine->SetParameters(c.preset, 0.0f);
        }
        sse2.SetBlockForm(HQReverbNeon::BlockForm::kSse2);
        portable.SetBlockForm(HQReverbNeon::BlockForm::kPortable);
        std::vector<int32_t> input = Noise(2 * static_cast<int32_t>(c.rate), 11);
        for (int32_t& sample : input) {
            sample = static_cast<int32_t>(int64_t{sample} * c.amplitude / 16384);
        }
        // 100 frames a call: groups and single frames alternate around the ring's end.
        const std::vector<int32_t> fromSse2 = RunThrough(sse2, input, 100);
        const std::vector<int32_t> fromPortable = RunThrough(portable, input, 100);
        EXPECT_GT(sse2.GetPathCounts().blockFrames, static_cast<int64_t>(c.rate));
        EXPECT_TRUE(fromSse2 == fromPortable) << c.what;
        const sonq::HQReverbRing& a = sse2.GetRing();
        const sonq::HQReverbRing& b = portable.GetRing();
        EXPECT_TRUE(std::equal(a.GetStart(), a.GetStart() + a.GetLength() + 16, b.GetStart())) << c.what;
    }
}

} // namespace hqreverb_neon_test
