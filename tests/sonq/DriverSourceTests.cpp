/*
 * Tests single driver voices without an output unit: each test uploads buffers, calls Mix itself
 * with a frame count and then reads the queue indices, byte counts and state. Voices are mono at
 * 32000 Hz, so at pitch 1 a mixed frame consumes one 2-byte source frame, which is what the
 * expected positions rest on. Further tests cover bus routing, driver properties, the vector flag
 * and the final conversion to 16 bits.
 */
#include "sonq/src/DriverCallbackSource.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"
#include "tests/sonq/SonqTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr sonq::DecoderFormat kMono16{1, 32000, 16, 0};

class DriverSourceTest : public sonq_test::DriverTest {
protected:
    // With no buffer count given, the voice gets three queue entries.
    sonq::DriverRemoteIOSource* NewSource(const int32_t* bufferCount = nullptr) { return Voice(1, 32000, bufferCount); }

    // Room for 8192 stereo frames; the longest single Mix below asks for 6000.
    std::vector<int32_t> mix = std::vector<int32_t>(8192 * 2);
};

TEST_F(DriverSourceTest, GainAndPitchAreHeldInRange) {
    sonq::DriverRemoteIOSource* source = NewSource();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        float gain; // as stored ÷ 16384
        float pitch;
    };
    // Gain is held to 0..1 and pitch to 1/16384..2, so pitch never reaches zero. NaN compares
    // false against both limits and has results of its own: gain 0 and pitch 1. The values used
    // are exact multiples of 1/16384, which allows the comparison for equality.
    const Case cases[] = {
        {1.5f, 1.0f, 1.5f}, {-1.0f, 0.0f, 1.0f / 16384.0f}, {nan, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f / 16384.0f},
        {3.0f, 1.0f, 2.0f}, {0.25f, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        source->SetGain(c.value);
        source->SetPitch(c.value);
        EXPECT_EQ(source->GetGain(), c.gain) << c.value;
        EXPECT_EQ(source->GetPitch(), c.pitch) << c.value;
    }
}

TEST_F(DriverSourceTest, QueueFillsConsumesAndReportsADryQueueAsStopped) {
    sonq::DriverRemoteIOSource* source = NewSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetBufferCount(), 3);
    EXPECT_EQ(source->GetState(), sonq::kSourceInitial);
    // 2000 mono samples, so each 4000-byte upload lasts 2000 frames.
    std::vector<int16_t> pcm(2000);
    for (int i = 0; i < 3; ++i)
        source->UploadBuffer(pcm.data(), 4000);
    EXPECT_FALSE(source->IsBufferFree());

    // A fourth upload before anything played finds no free entry and queues nothing.
    int16_t other[8] = {};
    source->UploadBuffer(other, 16);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[SONQ W3] Trying to upload to source 1, but no buffer free");
    for (const sonq::BufferEntry& entry : source->GetEntries()) {
        EXPECT_EQ(entry.data, pcm.data());
        EXPECT_EQ(entry.size, 4000);
    }
    // Three uploads have wrapped the index back to 0, and the refused one did not move it.
    EXPECT_EQ(source->GetWriteIndex(), 0);

    // Playing consumes whole entries; a dry queue reports stopped and plays on after an upload.
    source->Play();
    // 2500 frames use up entry 0 with its 2000 frames and 500 frames of entry 1, or 5000 bytes.
    source->Mix(mix.data(), 2500);
    EXPECT_EQ(source->GetReadIndex(), 1);
    EXPECT_EQ(source->GetEntries()[1].framePos, 500);
    EXPECT_EQ(source->GetPlayedBytes(), 5000);
    // Only 3500 frames are left for the 4000 requested, so the count stops at the 12000 bytes
    // uploaded.
    source->Mix(mix.data(), 4000);
    EXPECT_EQ(source->GetPlayedBytes(), 12000);
    EXPECT_EQ(source->GetState(), sonq::kSourceStopped);
    source->UploadBuffer(pcm.data(), 4000);
    // The upload alone resumes the voice; no second Play is needed.
    EXPECT_EQ(source->GetState(), sonq::kSourcePlaying);
    source->Mix(mix.data(), 100);
    EXPECT_EQ(source->GetPlayedBytes(), 12200);

    // Unlike running dry, an explicit Stop also empties the queue and resets the played byte
    // count.
    source->Stop();
    EXPECT_EQ(source->GetState(), sonq::kSourceStopped);
    EXPECT_TRUE(source->IsBufferFree());
    EXPECT_EQ(source->GetPlayedBytes(), 0);
}

TEST_F(DriverSourceTest, PitchGlidesOverTheUpdatePeriodWhilePlaying) {
    sonq::DriverRemoteIOSource* source = NewSource();
    source->SetPitch(2.0f); // not playing: at once
    // Pitch is stored in units of 1/16384, so 32768 is 2.0.
    EXPECT_EQ(source->GetCurrentPitch(), 32768);
    source->SetPitch(1.0f);
    source->Play();
    // Each call moves the stored period by an eighth of what is left, so many calls are needed
    // before it settles.
    for (int i = 0; i < 200; ++i)
        source->SetUpdatePeriod(0.128f);
    // The >> 3 smoothing settles 7 below int(0.128 × 16384) = 2097, where the step rounds to 0.
    EXPECT_EQ(source->GetUpdatePeriod(), 2090);
    source->SetPitch(2.0f);
    // One mix block is 524 of 2090: a quarter of the way per block.
    EXPECT_EQ(source->GetPitchStep(), (524 * 16384 / 2090) * 16384 >> 14);
    const int32_t step = source->GetPitchStep();
    int16_t pcm[64] = {};
    source->UploadBuffer(pcm, sizeof(pcm));
    // One frame is enough: the pitch advances by a full step on this Mix call.
    source->Mix(mix.data(), 1);
    EXPECT_EQ(source->GetCurrentPitch(), 16384 + step);
    // The step is 4107, so four steps add 16428 where 16384 are needed. The fourth is cut off at
    // the target and the fifth must leave it there.
    for (int i = 0; i < 4; ++i)
        source->Mix(mix.data(), 1);
    EXPECT_EQ(source->GetCurrentPitch(), 32768);
}

TEST_F(DriverSourceTest, GetProcessedKeepsTheMarginAheadOfThePlayPosition) {
    struct Case {
        int32_t playedFrames;
        int32_t maxBytes;
        // freedBuffers counts only entries released whole, while freedBytes also includes the part
        // cut off an entry that stays. In the first case that is 16000 + 16000 + 9838 = 41838,
        // leaving 6162 of 48000.
        int32_t freedBuffers, freedBytes, writeIndex;
    };
    // Three 16000-byte entries; the margin is 3 × 2 × (1 + 1026) = 6162 bytes.
    const Case cases[] = {
        {0, 100000, 2, 41838, 1},    // the newest two go, the first is cut back to the margin
        {0, 20000, 1, 20000, 2},     // the newest goes, the middle one is cut by the rest
        {6000, 100000, 1, 29838, 2}, // the margin ends 2162 bytes into the middle entry
        {4919, 100000, 2, 32000, 1}, // it ends exactly at the first entry's end: both later ones go
        {0, 0, 0, 0, 0},
    };
    std::vector<int16_t> pcm(8000);
    for (const Case& c : cases) {
        sonq::DriverRemoteIOSource* source = NewSource();
        EXPECT_EQ(source->SafetyMargin(), 6162);
        for (int i = 0; i < 3; ++i)
            source->UploadBuffer(pcm.data(), 16000);
        source->Play();
        source->Mix(mix.data(), c.playedFrames);
        // Starting from -1 shows that both results are written even when nothing is freed.
        int32_t buffers = -1;
        int32_t bytes = -1;
        source->GetProcessed(c.maxBytes, &buffers, &bytes);
        EXPECT_EQ(buffers, c.freedBuffers) << c.playedFrames << " " << c.maxBytes;
        EXPECT_EQ(bytes, c.freedBytes) << c.playedFrames << " " << c.maxBytes;
        EXPECT_EQ(source->GetWriteIndex(), c.writeIndex) << c.playedFrames << " " << c.maxBytes;
        int32_t queued = 0;
        for (const sonq::BufferEntry& entry : source->GetEntries())
            queued += entry.free ? 0 : entry.size;
        // Whatever is freed, the bytes still to be played must cover the margin. With 6000 frames
        // played, 18162 bytes stay queued, and minus the 12000 played that is exactly 6162.
        EXPECT_GE(queued - 2 * c.playedFrames, 6162);
    }

    // A queue shorter than the margin is all about to be played: nothing goes.
    sonq::DriverRemoteIOSource* source = NewSource();
    source->UploadBuffer(pcm.data(), 4000);
    int32_t buffers = -1;
    int32_t bytes = -1;
    source->GetProcessed(100000, &buffers, &bytes);
    EXPECT_EQ(buffers, 0);
    EXPECT_EQ(bytes, 0);
    EXPECT_FALSE(source->GetEntries()[0].free);
}

TEST_F(DriverSourceTest, PropertiesAndRouting) {
    sonq::DriverRemoteIOSource* source = NewSource();
    const float position[3] = {1.0f, 2.0f, 3.0f};
    // Values are passed by address without a type, so the variable has to match the property:
    // three floats for 8, an int32_t for 0 and a float for 3.
    source->SetProperty(8, position);
    const int32_t relative = 1;
    source->SetProperty(0, &relative);
    const float rolloff = 2.5f;
    source->SetProperty(3, &rolloff);
    EXPECT_EQ(source->Get3dProperties().position.z, 3.0f);
    EXPECT_TRUE(source->Get3dProperties().relative);
    EXPECT_EQ(source->Get3dProperties().rolloff, 2.5f);
    source->SetProperty(7, &rolloff);
    source->SetProperty(11, &rolloff);
    source->SetDSPProperty(3, "AUX1");
    EXPECT_EQ(lines, (std::vector<std::string>{"[SONQ W4] Remote IO source doesn't support property 7",
                                               "[SONQ W4] Remote IO source doesn't support property 11",
                                               "[SONQ W4] DriverCallback source doesn't support property 3"}));

    struct Route {
        const char* name;
        int32_t bus;
    };
    // Names match whatever their case, and an unknown name falls back to bus 0, the master bus.
    for (const Route& route : {Route{"aux2", 2}, Route{"AUX1", 1}, Route{"fx", 0}, Route{"Aux2", 2}}) {
        EXPECT_EQ(sonq::DriverCallbackSource::BusIndexForName(route.name), route.bus);
    }
    // Routed: a bus gets the source, the others lose it.
    sonq::MinibusManager* buses = sonq::MinibusManager::GetInstance();
    source->SetDSPProperty(0, "aux2");
    // RemoveInput returns whether the source was on the bus and also takes it off, so after this
    // check the source is on no bus until it is routed again.
    EXPECT_TRUE(buses->GetAuxBus(2)->RemoveInput(source->GetId()));
    EXPECT_FALSE(buses->GetMasterBus()->RemoveInput(source->GetId()));
    source->SetDSPProperty(0, "fx");
    EXPECT_TRUE(buses->GetMasterBus()->RemoveInput(source->GetId()));
}

TEST_F(DriverSourceTest, DriverPropertiesDefaultsAndDistanceModels) {
    // A separate driver that is never initialized, so its properties can be seen before and after
    // the reset.
    sonq_test::TestDriver fresh;
    EXPECT_EQ(fresh.GetProperties().at.z, 0.0f);                        // orientation zero until reset
    EXPECT_EQ(fresh.CreateSource(&kMono16, nullptr, nullptr), nullptr); // output not up
    fresh.ResetProperties();
    const sonq::DriverProperties defaults = fresh.GetProperties();
    EXPECT_EQ(defaults.at.z, -1.0f);
    EXPECT_EQ(defaults.up.y, 1.0f);
    EXPECT_EQ(defaults.distanceModel, 4);
    EXPECT_EQ(defaults.tuning.bandCentre, 1500.0f);

    // The odd models 1, 3 and 5 are replaced by the next number, with one log line each; 0 and 6
    // are stored as given and log nothing.
    for (int32_t model : {1, 3, 5, 0, 6}) {
        lines.clear();
        fresh.SetProperty(sonq::kDriverDistanceModel, &model);
        const bool unclamped = model % 2 == 1;
        EXPECT_EQ(fresh.GetProperties().distanceModel, unclamped ? model + 1 : model);
        EXPECT_EQ(lines.size(), unclamped ? 1u : 0u);
    }
    const float width = 0.5f;
    // Numbers 7 and 23 both land in the tuning values, while 25 below is refused with a log line.
    fresh.SetProperty(7, &width);
    fresh.SetProperty(23, &width);
    EXPECT_EQ(fresh.GetProperties().tuning.panWidth, 0.5f);
    EXPECT_EQ(fresh.GetProperties().tuning.bandCentre, 0.5f);
    lines.clear();
    fresh.SetProperty(25, &width);
    fresh.SetDSPProperty(1, &width);
    EXPECT_EQ(lines, (std::vector<std::string>{"[SONQ W4] Driver doesn't support property 25",
                                               "[SONQ W4] PS3 MultiStream driver doesn't support dsp property 1"}));
}

TEST_F(DriverSourceTest, InitReadsTheVectorFlag) {
    for (bool available : {false, true}) {
        // Set before Init, which copies the flag into the mix state.
        sonq::SetVectorUnitAvailable(available);
        sonq_test::TestDriver other;
        other.Init();
        EXPECT_EQ(sonq::GetMixState().vectorUnit, available);
    }
}

TEST(DriverOutput, SaturatesToSixteenBits) {
    // Includes the last value that fits and the first that does not on each side: 32767 passes
    // unchanged, while 32768 must become 32767 and not wrap to -32768.
    const int32_t in[] = {0, 32767, 32768, -32768, -32769, 1 << 30, -(1 << 30), -5};
    int16_t out[8] = {};
    sonq::SaturateToInt16(in, out, 8);
    const int16_t expected[] = {0, 32767, 32767, -32768, -32768, 32767, -32768, -5};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

} // namespace
