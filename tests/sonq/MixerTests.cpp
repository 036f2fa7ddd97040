#include "sonq/src/DriverCallbackSource.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"
#include "tests/sonq/SonqTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int16_t kDc = 16384; // a constant sample: each mixed frame then reads as the gain applied to it

// A mix buffer on a 16-byte boundary, with room in front to offset the pointer.
struct alignas(16) MixBuffer {
    int32_t values[2 * 1040] = {};
    int32_t Left(int frame, int offset = 0) const { return values[offset + 2 * frame]; }
    int32_t Right(int frame, int offset = 0) const { return values[offset + 2 * frame + 1]; }
};

// The test driver with the listener at its defaults; sources mixed directly, as the buses do.
class MixerTest : public sonq_test::DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        sonq::GetMixState().published = sonq::Mix3dParameters{};
    }
    void TearDown() override {
        DriverTest::TearDown();
        sonq::GetMixState().vectorUnit = true;
    }
    void UseVectorUnit(bool on) { sonq::GetMixState().vectorUnit = on; }
    // Keeps the PCM alive for the source's queue.
    const int16_t* Keep(std::vector<int16_t> pcm) {
        pcm_.push_back(std::move(pcm));
        return pcm_.back().data();
    }
    void Queue(sonq::DriverSourceInterface* source, int16_t value, int samples) {
        source->UploadBuffer(Keep(std::vector<int16_t>(static_cast<size_t>(samples), value)), samples * 2);
    }

    std::vector<std::vector<int16_t>> pcm_;
};

// The target of a centred mono voice at full gain: the -3 dB pan of 11585 times the voice gain, which the
// vector unit holds at 16383.
int32_t CentredTarget(bool vector) {
    return 11585 * (vector ? 16383 : 16384) >> 14;
}

TEST(FixedBiquad, CarriesItsRemainderAndWrapsItsAccumulator) {
    struct Case {
        int32_t b0;
        int32_t x;
        std::vector<int32_t> outputs; // for x fed three times
    };
    const Case cases[] = {
        {65536, 3, {3, 3, 3}},       // 1.0 in Q16
        {32768, 3, {1, 2, 1}},       // 0.5: the half shifted out comes back next sample
        {0x7FFFFFFF, 2, {-1, 0, 0}}, // 2^32 − 2 wraps to −2; adding the remainder wraps it back past 0
    };
    for (const Case& c : cases) {
        sonq::FixedBiquad filter;
        filter.b0 = c.b0;
        std::vector<int32_t> outputs;
        for (int i = 0; i < 3; ++i)
            outputs.push_back(filter.Run(c.x));
        EXPECT_EQ(outputs, c.outputs) << c.b0;
    }
}

TEST_F(MixerTest, FirstMixStartsAtFullGainAndPlayAfterPauseRampsFromZero) {
    for (const bool vector : {false, true}) {
        UseVectorUnit(vector);
        sonq::DriverRemoteIOSource* voice = Voice(1, 32000);
        Queue(voice, kDc, 1000);
        voice->Play();
        const int32_t target = CentredTarget(vector);
        MixBuffer first;
        voice->Mix(first.values, 64);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(first.Left(i), target) << vector << " frame " << i;

        voice->Pause();
        voice->Play();
        MixBuffer ramp;
        voice->Mix(ramp.values, 200);
        // 96 frames (3 ms) of target ÷ 96 a frame; the vector unit moves its gain once per 16 frames.
        const int32_t step = target / 96;
        for (int i = 0; i < 96; ++i) {
            const int32_t gain = vector ? (i / 16 * 16 + 1) * step : (i + 1) * step;
            ASSERT_EQ(ramp.Left(i), gain) << vector << " frame " << i;
            ASSERT_EQ(ramp.Right(i), gain) << vector << " frame " << i;
        }
        // The ramp ends where its steps took it; the gain is not snapped to the target.
        EXPECT_EQ(ramp.Left(150), 96 * step);
    }
}

TEST_F(MixerTest, AudioEndingInsideACallFadesOutOverItsLastFramesAcrossEntries) {
    UseVectorUnit(false);
    struct Case {
        std::vector<int> entries; // frames of each queued entry
        int fadeStart;
        int fadeFrames;
    };
    const Case cases[] = {
        {{60, 60}, 24, 96}, // 3 ms before the end, across the two entries
        {{50}, 0, 50},      // less than 3 ms in all: the whole of it fades
    };
    for (const Case& c : cases) {
        sonq::DriverRemoteIOSource* voice = Voice(1, 32000);
        int total = 0;
        for (int frames : c.entries) {
            Queue(voice, kDc, frames);
            total += frames;
        }
        voice->Play();
        MixBuffer out;
        voice->Mix(out.values, 200);
        const int32_t target = CentredTarget(false);
        const int32_t step = target / c.fadeFrames;
        for (int i = 0; i < c.fadeStart; ++i)
            ASSERT_EQ(out.Left(i), target) << i;
        for (int i = 0; i < c.fadeFrames; ++i)
            ASSERT_EQ(out.Left(c.fadeStart + i), target - (i + 1) * step) << c.fadeStart + i;
        for (int i = total; i < 200; ++i)
            ASSERT_EQ(out.Left(i), 0) << i;
        EXPECT_EQ(voice->GetPlayedBytes(), total * 2);
        EXPECT_TRUE(voice->IsBufferFree());
        EXPECT_EQ(voice->GetState(), sonq::kSourceStopped);
    }
}

TEST_F(MixerTest, StepChoosesTheKernelAndAPitchOfZeroStillMoves) {
    struct Case {
        int rate;
        float pitch;
        int framePos;
        int fraction;
    };
    const Case cases[] = {
        {32000, 1.0f, 100, 0},    // step 16384: whole frames, straight from the entry
        {31999, 1.0f, 99, 16284}, // step 16383: interpolated, 100 × 16383 Q14 frames on
        {32000, 0.0f, 0, 100},    // pitch 0 is a step of 1
        {16000, 1.0f, 50, 0},     // step 8192
    };
    for (const Case& c : cases) {
        sonq::DriverRemoteIOSource* voice = Voice(1, c.rate);
        Queue(voice, kDc, 1000);
        voice->SetPitch(c.pitch);
        voice->Play();
        MixBuffer out;
        voice->Mix(out.values, 100);
        const sonq::BufferEntry& entry = voice->GetEntries()[0];
        EXPECT_EQ(entry.framePos, c.framePos) << c.rate << " " << c.pitch;
        EXPECT_EQ(entry.fraction, c.fraction) << c.rate << " " << c.pitch;
        // A constant signal stays that constant whichever kernel mixed it.
        EXPECT_EQ(out.Left(99), CentredTarget(true)) << c.rate << " " << c.pitch;
    }
}

TEST_F(MixerTest, VectorPathSplitsRunsByTheMixPointersAlignment) {
    struct Case {
        int offset;                  // int32 values past a 16-byte boundary
        std::vector<int> sharedFrom; // frames that begin a run sharing one gain
        bool message;
    };
    const Case cases[] = {
        {0, {0, 16, 32}, false},
        {2, {0, 1, 17, 33}, false}, // 8 bytes past: one scalar frame, then blocks of 16
        {1, {}, true},              // 4 bytes past: all scalar, reported by the update pass
    };
    for (const Case& c : cases) {
        sonq::DriverRemoteIOSource* voice = Voice(1, 32000);
        Queue(voice, kDc, 1000);
        voice->Play();
        MixBuffer out;
        voice->Mix(out.values, 1); // starts the gains
        voice->Pause();
        voice->Play();
        out = MixBuffer{};
        voice->Mix(out.values + c.offset, 100);
        const int32_t step = CentredTarget(true) / 96;
        int32_t frameGain = 0;
        for (int i = 0; i < 48; ++i) {
            const bool starts =
                c.sharedFrom.empty() || std::find(c.sharedFrom.begin(), c.sharedFrom.end(), i) != c.sharedFrom.end();
            if (starts)
                frameGain = (i + 1) * step;
            ASSERT_EQ(out.Left(i, c.offset), frameGain) << c.offset << " frame " << i;
        }
        lines.clear();
        driver.Update(0.01f);
        driver.Update(0.01f);
        EXPECT_EQ(lines, c.message ? std::vector<std::string>{"[SONQ W3] Sonq neon mixer with non-aligned mix buffer!"}
                                   : std::vector<std::string>{})
            << c.offset;
    }
}

TEST_F(MixerTest, StereoGainIsHeldBelowOneOnlyWithTheVectorUnit) {
    for (const bool vector : {false, true}) {
        UseVectorUnit(vector);
        sonq::DriverRemoteIOSource* voice = Voice(2, 32000);
        Queue(voice, kDc, 200);
        voice->Play();
        EXPECT_EQ(voice->GetGain(), 1.0f);
        MixBuffer out;
        voice->Mix(out.values, 64);
        const int32_t gain = vector ? 16383 : 16384;
        EXPECT_EQ(voice->GetGain(), static_cast<float>(gain) / 16384.0f) << vector;
        EXPECT_EQ(out.Left(10), gain) << vector;
        EXPECT_EQ(out.Right(63), gain) << vector;
    }
}

// A sine resampled from 22050 Hz: both kernels give the same steady mix within rounding.
TEST_F(MixerTest, VectorAndScalarPathsAgreeInSteadySegments) {
    for (const int channels : {1, 2}) {
        std::vector<int16_t> sine(static_cast<size_t>(4000 * channels));
        for (size_t i = 0; i < sine.size(); ++i) {
            const double t = static_cast<double>(i / static_cast<size_t>(channels)) / 22050.0;
            sine[i] = static_cast<int16_t>(std::lround(30000.0 * std::sin(2.0 * M_PI * 1000.0 * t + (i % 2) * 0.5)));
        }
        const int16_t* pcm = Keep(sine);
        MixBuffer results[2];
        for (const bool vector : {false, true}) {
            UseVectorUnit(vector);
            sonq::DriverRemoteIOSource* voice = Voice(channels, 22050);
            voice->UploadBuffer(pcm, static_cast<int32_t>(sine.size() * 2));
            voice->SetGain(0.5f);
            voice->Play();
            for (int block = 0; block < 3; ++block) {
                results[vector] = MixBuffer{};
                voice->Mix(results[vector].values + 2, 1000);
            }
        }
        int32_t largest = 0;
        for (int i = 0; i < 2 * 1000; ++i)
            largest = std::max(largest, std::abs(results[0].values[i + 2] - results[1].values[i + 2]));
        EXPECT_LE(largest, 2) << channels;
        EXPECT_GT(*std::max_element(std::begin(results[1].values), std::end(results[1].values)), 5000) << channels;
    }
}

TEST_F(MixerTest, Enhanced3dDelaysTheFarEarAndFavoursTheNearOne) {
    sonq::GetMixState().published.enhanced3d = true;
    const std::vector<int16_t> sine = [] {
        std::vector<int16_t> pcm(2000);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * 700.0 * i / 32000.0)));
        return pcm;
    }();
    MixBuffer results[2];
    for (const bool vector : {false, true}) {
        UseVectorUnit(vector);
        sonq::DriverRemoteIOSource* voice = Voice(1, 32000);
        const float right[3] = {1.0f, 0.0f, 0.0f};
        voice->SetProperty(8, right);
        voice->UploadBuffer(Keep(sine), static_cast<int32_t>(sine.size() * 2));
        voice->Play();
        MixBuffer& out = results[vector];
        voice->Mix(out.values, 512);
        // 0.555 ms at 32000 Hz is 18 samples: the left ear, on the far side, hears the voice that much later.
        auto firstSound = [&](bool left) {
            for (int i = 0; i < 512; ++i) {
                if ((left ? out.Left(i) : out.Right(i)) != 0)
                    return i;
            }
            return -1;
        };
        EXPECT_EQ(firstSound(false), 1) << vector; // the sine's first sample is 0
        EXPECT_EQ(firstSound(true), 19) << vector;
        int64_t leftEnergy = 0;
        int64_t rightEnergy = 0;
        for (int i = 0; i < 512; ++i) {
            leftEnergy += static_cast<int64_t>(out.Left(i)) * out.Left(i);
            rightEnergy += static_cast<int64_t>(out.Right(i)) * out.Right(i);
        }
        EXPECT_GT(rightEnergy, 4 * leftEnergy) << vector;
        EXPECT_GT(leftEnergy, 0) << vector;
    }
    // The vector unit's coarser coefficients give the same sound within a small share of its level.
    int32_t peak = 0;
    int32_t largest = 0;
    for (int i = 0; i < 2 * 512; ++i) {
        peak = std::max(peak, std::abs(results[0].values[i]));
        largest = std::max(largest, std::abs(results[0].values[i] - results[1].values[i]));
    }
    EXPECT_GT(peak, 1000);
    EXPECT_LE(largest, peak / 200) << "peak " << peak;
}

} // namespace
