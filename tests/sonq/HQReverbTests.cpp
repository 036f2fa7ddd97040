#include "sonq/src/HQReverb.h"
#include "sonq/src/HQReverbFixed.h"
#include "sonq/src/HQReverbNeon.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"

#include "tests/support/TempSandbox.h"
#include "tools/sound/FxbWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kRate = 32000.0f;

// A preset with every level at unity and nothing coloured: no input filter, no damping, no dry path.
sonq::HQReverbPreset Plain() {
    sonq::HQReverbPreset preset;
    preset.gainHF = 1.0f;
    preset.decayHfRatio = 1.0f;
    preset.airAbsorptionGainHF = 1.0f;
    preset.gain = 1.0f;
    preset.reflectionsGain = 0.0f;
    preset.lateReverbGain = 1.0f;
    preset.dryGain = 0.0f;
    preset.wetGain = 1.0f;
    return preset;
}

class HQReverbFixedTest : public ::testing::Test {
protected:
    void SetUp() override {
        sonq::SetLogSink([this](const std::string& line) { log.push_back(line); });
        ASSERT_TRUE(engine.Connect(kRate, 2, 0));
    }
    void TearDown() override { sonq::SetLogSink({}); }

    // Applies the preset at once, as the next block does.
    void Apply(const sonq::HQReverbPreset& preset) {
        engine.SetParameters(preset, 0.0f);
        int32_t none = 0;
        engine.Process(&none, &none, 0);
    }
    // The output for the input, processed in blocks of 256 frames.
    std::vector<int32_t> Run(const std::vector<int32_t>& input) {
        std::vector<int32_t> output(input.size());
        const int32_t frames = static_cast<int32_t>(input.size() / 2);
        for (int32_t at = 0; at < frames; at += 256) {
            const int32_t block = std::min(256, frames - at);
            engine.Process(input.data() + 2 * at, output.data() + 2 * at, block);
        }
        return output;
    }

    sonq::HQReverbFixed engine;
    std::vector<std::string> log;
};

std::vector<int32_t> Impulse(int32_t frames, int32_t left, int32_t right) {
    std::vector<int32_t> input(static_cast<size_t>(frames) * 2, 0);
    input[0] = left;
    input[1] = right;
    return input;
}

// The frames whose sample of one channel is not zero.
std::vector<int32_t> Pulses(const std::vector<int32_t>& output, int channel) {
    std::vector<int32_t> frames;
    for (size_t i = static_cast<size_t>(channel); i < output.size(); i += 2) {
        if (output[i] != 0) {
            frames.push_back(static_cast<int32_t>(i / 2));
        }
    }
    return frames;
}

TEST(HQReverbLineSizes, RingsAreThePowersOfTwoAboveTheLongestDelays) {
    const sonq::HQReverbFixed::LineSizes sizes = sonq::HQReverbFixed::ComputeLineSizes(kRate);
    const uint32_t expected[] = {8192, 64, 256, 512, 2048, 512, 1024, 1024, 1024, 4096, 8192, 8192, 16384};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(sizes.rings)));
    EXPECT_EQ(sizes.total, 51520u);
    // At another rate every ring still holds its line: 0.0015 s at 44100 Hz is 66 samples.
    EXPECT_EQ(sonq::HQReverbFixed::ComputeLineSizes(44100.0f).rings[1], 128u);
}

TEST_F(HQReverbFixedTest, DelaysAtTheMixRate) {
    Apply(sonq::HQReverbPreset());
    const sonq::HQReverbFixed::Coefficients& c = engine.GetCoefficients();
    EXPECT_EQ(engine.GetDelayWords(), 51520u);
    const uint32_t early[] = {48, 144, 432, 1296};
    const uint32_t allpass[] = {483, 534, 585, 640};
    const uint32_t late[] = {3376, 4976, 7376, 10880};
    EXPECT_TRUE(std::equal(std::begin(early), std::end(early), std::begin(c.earlyDelays)));
    EXPECT_TRUE(std::equal(std::begin(allpass), std::end(allpass), std::begin(c.allpassDelays)));
    EXPECT_TRUE(std::equal(std::begin(late), std::end(late), std::begin(c.lateDelays)));
    // Reflections after 7 ms, late taps 11 ms on and s·{0, 1, 4, 11}/32 apart with s = 0.1055 s.
    EXPECT_EQ(c.reflectionsDelay, 224u);
    const uint32_t taps[] = {576, 681, 997, 1736};
    EXPECT_TRUE(std::equal(std::begin(taps), std::end(taps), std::begin(c.lateTaps)));
}

TEST_F(HQReverbFixedTest, CoefficientEdges) {
    sonq::HQReverbPreset preset = sonq::HQReverbPreset();
    preset.gainHF = 0.9999f;
    preset.decayHfRatio = 1.0f;
    preset.airAbsorptionGainHF = 1.0f;
    Apply(preset);
    EXPECT_EQ(engine.GetCoefficients().input, 0);
    EXPECT_EQ(engine.GetCoefficients().damping[0], 0);
    // At 0 the input filter still passes something: it is taken as 0.0001.
    preset.gainHF = 0.0f;
    Apply(preset);
    EXPECT_GT(engine.GetCoefficients().input, 0);
    EXPECT_LT(engine.GetCoefficients().input, 16384);
    // A short decay needs no make-up at the late input: its gain stops at unity.
    preset.decayTime = 0.1f;
    Apply(preset);
    EXPECT_EQ(engine.GetCoefficients().lateInputGain, 16384);
    // Levels out of every range saturate, and NaN gives nothing.
    preset.dryGain = 1e12f;
    preset.wetGain = -1e12f;
    preset.gain = std::numeric_limits<float>::quiet_NaN();
    Apply(preset);
    EXPECT_EQ(engine.GetCoefficients().dry, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(engine.GetCoefficients().wet, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(engine.GetCoefficients().earlyLevel, 0);
}

// Without diffusion the matrix is a permutation and every allpass a plain delay: an impulse stays a train
// of single-sample pulses, each late line feeding the next of the cycle 0 → 1 → 3 → 2 → 0. The left output
// is what line 1 receives, the right what line 3 receives.
TEST_F(HQReverbFixedTest, WithoutDiffusionAnImpulseTravelsTheCycleOfLines) {
    sonq::HQReverbPreset preset = Plain();
    preset.diffusion = 0.0f;
    Apply(preset);
    EXPECT_EQ(engine.GetCoefficients().matrix, 0);
    EXPECT_EQ(engine.GetCoefficients().allpass, 0);

    const std::vector<int32_t> output = Run(Impulse(8000, 10000, 0));
    // Tap 0 (576) through allpass 1 (534) is on the left at once and, through line 1 (4976) and allpass 3
    // (640), on the right; tap 1 (681) through allpass 3 on the right; tap 2 (997) through allpass 0 (483)
    // into line 0 (3376), then through allpass 1 on the left.
    EXPECT_EQ(Pulses(output, 0), (std::vector<int32_t>{1110, 5390}));
    EXPECT_EQ(Pulses(output, 1), (std::vector<int32_t>{1321, 6726}));
}

TEST_F(HQReverbFixedTest, DryAloneIsTheInputBitForBit) {
    sonq::HQReverbPreset preset;
    preset.dryGain = 1.0f;
    preset.wetGain = 0.0f;
    Apply(preset);
    std::vector<int32_t> input(4000);
    uint32_t seed = 7;
    for (int32_t& sample : input) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<int32_t>(seed) >> 14; // about the 18-bit range of a few summed sources
    }
    EXPECT_EQ(Run(input), input);
}

// The tail falls at least 60 dB within 1.6 decay times.
TEST_F(HQReverbFixedTest, AnImpulseDiesAwayWithinItsDecayTime) {
    sonq::HQReverbPreset preset;
    preset.dryGain = 0.0f;
    preset.wetGain = 1.0f;
    Apply(preset);
    const int32_t frames = static_cast<int32_t>(kRate * (1.6f * preset.decayTime + 0.1f));
    const std::vector<int32_t> output = Run(Impulse(frames, 30000, 30000));
    const auto loudest = [&output](int32_t from, int32_t to) {
        int32_t peak = 0;
        for (int32_t i = 2 * from; i < 2 * to; ++i) {
            peak = std::max(peak, std::abs(output[static_cast<size_t>(i)]));
        }
        return peak;
    };
    const int32_t start = loudest(0, static_cast<int32_t>(kRate * 0.2f));
    const int32_t end = loudest(static_cast<int32_t>(kRate * 1.6f * preset.decayTime), frames);
    EXPECT_GT(start, 1000);
    EXPECT_LE(end, start / 1000);
}

// Sums far above the 16-bit range saturate inside the network instead of wrapping around to the other sign.
TEST_F(HQReverbFixedTest, LoudInputSaturatesInsteadOfWrapping) {
    Apply(sonq::HQReverbPreset());
    const std::vector<int32_t> input(2 * 16000, 1 << 30);
    const std::vector<int32_t> output = Run(input);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](int32_t sample) { return sample > 0; }));
}

TEST_F(HQReverbFixedTest, ConnectTakesStereoWithFlagZeroAtAPositiveRate) {
    struct Case {
        float rate;
        int32_t channels;
        int32_t flag;
    };
    const Case refused[] = {
        {kRate, 1, 0}, {kRate, 2, 1}, {0.0f, 2, 0}, {-kRate, 2, 0}, {std::numeric_limits<float>::quiet_NaN(), 2, 0}};
    for (const Case& test : refused) {
        sonq::HQReverbFixed fresh;
        EXPECT_FALSE(fresh.Connect(test.rate, test.channels, test.flag));
        EXPECT_EQ(fresh.GetDelayWords(), 0u);
    }
    // A later Connect keeps the memory, and a refused rate leaves the last one in force.
    EXPECT_TRUE(engine.Connect(kRate, 2, 0));
    EXPECT_EQ(engine.GetDelayWords(), 51520u);
    EXPECT_FALSE(engine.Connect(0.0f, 2, 0));
    Apply(sonq::HQReverbPreset());
    EXPECT_EQ(engine.GetCoefficients().lateDelays[0], 3376u);
}

TEST_F(HQReverbFixedTest, WithoutDelayMemoryTheOutputIsSilent) {
    sonq::HQReverbFixed unconnected;
    ASSERT_FALSE(unconnected.Connect(kRate, 2, 1));
    std::vector<int32_t> output(64, 99);
    const std::vector<int32_t> input(64, 1000);
    unconnected.Process(input.data(), output.data(), 32);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](int32_t sample) { return sample == 0; }));
}

TEST_F(HQReverbFixedTest, RampsMoveEveryParameterLinearlyOverProcessedTime) {
    sonq::HQReverbPreset from;
    from.density = 0.2f;
    from.gain = 0.0f;
    Apply(from);
    sonq::HQReverbPreset to;
    to.density = 0.9f;
    to.gain = 1.0f;
    engine.SetParameters(to, 2.0f);
    engine.UpdateParameters(1.0f);
    EXPECT_NEAR(engine.GetParameter(&sonq::HQReverbPreset::density), 0.55f, 1e-6f);
    EXPECT_NEAR(engine.GetParameter(&sonq::HQReverbPreset::gain), 0.5f, 1e-6f);
    engine.UpdateParameters(1.0f);
    EXPECT_EQ(engine.GetParameter(&sonq::HQReverbPreset::density), 0.9f);
    EXPECT_EQ(engine.GetParameter(&sonq::HQReverbPreset::gain), 1.0f);
    // The delays follow: density 0.9 spreads the late lines by 4.6.
    EXPECT_EQ(engine.GetCoefficients().lateDelays[0], 3105u);
}

// A structural change of a whole unit takes at least 50 s per unit.
TEST_F(HQReverbFixedTest, AWholeUnitOfDensityRampsOverFiftySeconds) {
    sonq::HQReverbPreset from;
    from.density = 0.0f;
    Apply(from);
    engine.SetParameters(sonq::HQReverbPreset(), 1.0f);
    for (int second = 0; second < 49; ++second) {
        engine.UpdateParameters(1.0f);
    }
    EXPECT_NEAR(engine.GetParameter(&sonq::HQReverbPreset::density), 0.98f, 1e-5f);
    EXPECT_EQ(engine.GetParameter(&sonq::HQReverbPreset::gain), 0.427f); // the others took their 1 s
    engine.UpdateParameters(1.0f);
    EXPECT_EQ(engine.GetParameter(&sonq::HQReverbPreset::density), 1.0f);
}

// An input adding noise to every frame.
class NoiseInput : public sonq::MinibusInput {
public:
    void FillMix(int32_t* mix, int32_t frames, int32_t /*rate*/) override {
        for (int32_t i = 0; i < frames * 2; ++i) {
            m_seed = m_seed * 1664525u + 1013904223u;
            mix[i] += static_cast<int32_t>(m_seed >> 16) - 32768;
        }
    }
    int32_t GetId() override { return 1; }

private:
    uint32_t m_seed = 1;
};

// The facade over a bank with the start-up preset and a small room of density 0.
class HQReverbTest : public ::testing::Test {
protected:
    void SetUp() override {
        sonq::SetLogSink([this](const std::string& line) { log.push_back(line); });
        tools::FxbBank bank;
        tools::FxbProgram room;
        room.name = "VESK3_MediumLargeMetalRo";
        room.parameters = tools::DefaultReverbParameters();
        bank.programs.push_back(room);
        room.name = "SmallRoom";
        room.parameters[0] = 0.0f;
        bank.programs.push_back(room);
        bankPath = sandbox.Write("vesk3_reverbs.fxb", tools::WriteFxb(bank)).string();
    }
    void TearDown() override {
        sonq::MinibusManager::DestroyInstance();
        sonq::SetLogSink({});
    }
    // One silent block of 10 ms.
    void Block() {
        std::vector<int32_t> samples(640, 0);
        reverb.Process(samples.data(), samples.data(), 320);
    }
    // Either engine the reverb holds.
    uint32_t FirstLateDelay() {
        if (auto* neon = dynamic_cast<sonq::HQReverbNeon*>(reverb.GetEngine())) {
            return neon->GetDelays().late[0];
        }
        return static_cast<sonq::HQReverbFixed*>(reverb.GetEngine())->GetCoefficients().lateDelays[0];
    }

    tests::TempSandbox sandbox;
    std::string bankPath;
    sonq::HQReverb reverb;
    std::vector<std::string> log;
};

// The block engine on 16-bit lines runs where the vector unit is, the 32-bit engine elsewhere.
TEST(HQReverbFacade, TheVectorUnitChoosesTheBlockEngine) {
    for (const bool vector : {true, false}) {
        sonq::SetVectorUnitAvailable(vector);
        sonq::HQReverb reverb;
        EXPECT_EQ(dynamic_cast<sonq::HQReverbNeon*>(reverb.GetEngine()) != nullptr, vector);
        EXPECT_EQ(dynamic_cast<sonq::HQReverbFixed*>(reverb.GetEngine()) != nullptr, !vector);
    }
    sonq::SetVectorUnitAvailable(true);
}

TEST_F(HQReverbTest, APresetWithoutRampAppliesAtTheNextBlock) {
    ASSERT_TRUE(reverb.LoadBank(bankPath.c_str()));
    ASSERT_TRUE(reverb.Connect(kRate, 2, 0));
    EXPECT_TRUE(reverb.SetPreset("vesk3_mediumlargemetalro", 0.0f));
    Block();
    EXPECT_EQ(FirstLateDelay(), 3376u);
    EXPECT_TRUE(reverb.SetPreset("SmallRoom", 0.0f));
    EXPECT_EQ(FirstLateDelay(), 3376u);
    Block();
    EXPECT_EQ(FirstLateDelay(), 675u); // density 0: the base length alone
    // An unknown name brings the default preset back.
    EXPECT_FALSE(reverb.SetPreset("Cave", 0.0f));
    Block();
    EXPECT_EQ(FirstLateDelay(), 3376u);
    EXPECT_EQ(log, std::vector<std::string>{"[SONQ W3] HQReverb: cannot find preset with the name Cave"});
}

TEST_F(HQReverbTest, TheTailRunsForItsTimeAfterTheLastBlockWithInput) {
    ASSERT_TRUE(reverb.Connect(kRate, 2, 0));
    EXPECT_FALSE(reverb.IsActive(false));
    EXPECT_TRUE(reverb.IsActive(true));
    Block(); // the block that had input
    int blocks = 0;
    while (reverb.IsActive(false) && blocks < 1000) {
        Block();
        ++blocks;
    }
    // 1.6 · 1.49 s + 0.5 s in blocks of 10 ms.
    EXPECT_NEAR(blocks, 289, 1);
}

TEST_F(HQReverbTest, OnTheFirstAuxiliaryBusASourceRingsOnAfterItStopsThenTheBusAddsNothing) {
    sonq::MinibusManager* buses = sonq::MinibusManager::GetInstance();
    ASSERT_NE(buses, nullptr);
    ASSERT_TRUE(reverb.LoadBank(bankPath.c_str()));
    ASSERT_TRUE(reverb.SetPreset("VESK3_MediumLargeMetalRo", 0.0f));
    const sonq::MinibusEffects effects{&reverb, nullptr, 0.0f, 1.0f, 0.0f, 0.0f};
    buses->SetEffects(&effects);
    buses->Update(0.0f);
    ASSERT_TRUE(buses->GetAuxBus(1)->HasEffect());

    NoiseInput source;
    buses->AttachSource(1, &source);
    const int32_t frames = 256;
    std::vector<int32_t> out(2 * frames);
    // The peak of each 8 ms block.
    const auto mixBlock = [&]() {
        buses->GetMasterBus()->Mix(out.data(), frames);
        int32_t peak = 0;
        for (int32_t sample : out) {
            peak = std::max(peak, std::abs(sample));
        }
        return peak;
    };
    for (int block = 0; block < 25; ++block) {
        mixBlock();
    }
    buses->DetachSource(&source);
    std::vector<int32_t> peaks;
    for (int block = 0; block < 500; ++block) { // 4 s
        peaks.push_back(mixBlock());
    }
    // Half a second after the source stopped the room still rings; 1.6 · 1.49 + 0.5 s after, it is silent.
    EXPECT_GT(*std::max_element(peaks.begin() + 50, peaks.begin() + 63), 30);
    EXPECT_TRUE(std::all_of(peaks.begin() + 365, peaks.end(), [](int32_t peak) { return peak == 0; }));
    EXPECT_FALSE(reverb.IsActive(false));
}

} // namespace
