// The hover-bike as the player hears it: the audio engine renders through the output unit into memory while the
// bike speeds up from rest, the script command that puts the player back on foot silences it, and the same ride
// sounds the same, sample for sample.
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include "platform/app/RunLoopClock.h"
#include "platform/audio/AudioOutput.h"
#include "sonq/src/SonqEngine.h"
#include "tests/src/Physics/PlayerBikeLevel.h"
#include "tools/data/CustomPakWriter.h"
#include "tools/sound/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace audio = platform::audio;
using platform::app::RunLoopClock;

constexpr const char* kHeardPackDescription = R"(<soundpack>
    <sounds size="4">
        <sound uid="0" label="sfx_motion_layer_1" format="pcm" group="3" loop="yes"/>
        <sound uid="1" label="sfx_motion_layer_2" format="pcm" group="3" loop="yes"/>
        <sound uid="2" label="sfx_motion_layer_3" format="pcm" group="3" loop="yes"/>
        <sound uid="3" label="sfx_chopper" format="pcm" group="3" loop="yes"/>
    </sounds>
    <groups size="4"><group uid="3" pos3d="no" name="effects"/></groups>
</soundpack>)";

// The output's rate is the engine's mix rate: the samples are the mix itself, one buffer every 32 ms.
constexpr double kHeardRate = 32000.0;
constexpr int kHeardChannels = 2;

// Two seconds of a sawtooth of 441 Hz at 22050 frames a second.
std::string HeardLayerWav() {
    std::vector<int16_t> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<int>(i % 50) * 400 - 10000);
    }
    return tools::PcmWav(samples, 1, 22050);
}

// The loudness (root mean square) of the samples from first (in seconds of output) for the given seconds.
double HeardLoudness(const std::vector<int16_t>& samples, double first, double seconds) {
    const auto begin = static_cast<size_t>(first * kHeardRate) * kHeardChannels;
    const auto end = std::min(samples.size(), begin + static_cast<size_t>(seconds * kHeardRate) * kHeardChannels);
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) {
        sum += static_cast<double>(samples[i]) * static_cast<double>(samples[i]);
    }
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

class PlayerBikeHeardTest : public tests::PlayerBikeTest {
protected:
    void SetUp() override {
        PlayerBikeTest::SetUp();
        tools::CustomPakWriter pack;
        pack.add("VESK3_SONQ_SDD.xml", kHeardPackDescription, true);
        for (const char* name : {"sfx_motion_layer_1", "sfx_motion_layer_2", "sfx_motion_layer_3", "sfx_chopper",
                                 "sfx_sb_onidle", "sfx_sb_onverylow", "sfx_sb_onlow", "sfx_sb_onmid", "sfx_sb_onhigh",
                                 "sfx_sb_idle", "sfx_sb_offidle", "sfx_sb_offverylow", "sfx_sb_offmid"}) {
            pack.add(std::string(name) + ".wav", HeardLayerWav());
        }
        WriteData("sounds_hi.bka", pack.write());
    }
    void TearDown() override {
        StopSound();
        PlayerBikeTest::TearDown();
    }

    // The audio engine as a virtual-time run starts it: on the output unit, which plays into memory and renders
    // only when the game's frames ask.
    void StartSound() {
        RunLoopClock::useVirtualTime(100.0);
        audio::ResetAudioOutputForTests();
        audio::AudioOutputSettings output;
        output.sink = audio::AudioSinkKind::Memory;
        output.rate = kHeardRate;
        output.virtualTime = true;
        audio::ConfigureAudioOutput(output);
        sonq::ResetSonqForTests();
        sound = std::make_unique<CSoundManager>();
        ASSERT_NE(sound->GetEngine(), nullptr);
        sound->GetEngine()->Initialize();
        sound->Init();
    }
    // The rider goes before the engine whose sounds it holds.
    void StopSound() {
        level.SetPlayer(nullptr);
        sound.reset();
        sonq::ResetSonqForTests();
        audio::ResetAudioOutputForTests();
        RunLoopClock::useSystemTime();
    }
    // Frames of the game loop: the player object updates, the clock moves on and the audio renders up to it.
    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            player->Update(kFrameMs);
            RunLoopClock::advance(kFrameMs / 1000.0);
            sound->RunAudioUntil(RunLoopClock::now());
        }
    }
    void Run(const std::string& text) {
        CScriptManager* scripts = CScriptManager::GetInstance();
        ASSERT_NE(scripts, nullptr);
        ASSERT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }

    std::unique_ptr<CSoundManager> sound;
};

TEST_F(PlayerBikeHeardTest, TheEngineGrowsLouderFromRestAndFallsSilentOnFoot) {
    constexpr int kRideFrames = 300;
    constexpr int kWalkFrames = 30;
    std::vector<int16_t> runs[2];
    for (std::vector<int16_t>& run : runs) {
        StartSound();
        MakeRider();
        player->SetActive(true); // as the level makes its player
        Frames(kRideFrames);
        EXPECT_GE(bike->GetEngine().GetGear(), 3) << "the ride went up through the gears";
        Run("SwitchToPlayerOnFoot()");
        EXPECT_FALSE(bike->IsEnabled());
        Frames(kWalkFrames);
        run = audio::TakeMemoryOutput();
        StopSound();

        const double rideSeconds = kRideFrames * kFrameMs / 1000.0;
        // The gears' shifts dip the sound; over seconds it grows (about 4100 at rest, 5600 at full speed).
        const double atRest = HeardLoudness(run, 0.0, 1.0);
        const double atSpeed = HeardLoudness(run, rideSeconds - 2.0, 2.0);
        EXPECT_GT(atRest, 0.0) << "the engine sounds from the start";
        EXPECT_GT(atSpeed, 1.25 * atRest) << "louder at speed than at rest";
        // The engine's last buffers may still sound just after the command; a quarter second on, nothing does.
        EXPECT_EQ(HeardLoudness(run, rideSeconds + 0.25, kWalkFrames * kFrameMs / 1000.0), 0.0) << "silence on foot";
    }
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]) << "the same ride sounds the same";
}

} // namespace
