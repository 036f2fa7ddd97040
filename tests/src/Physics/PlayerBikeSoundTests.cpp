// The hover-bike's engine sound: the nine engine layers and the four motion layers, which follow the engine as
// the bike speeds up from rest, fall silent when the engine stops and repeat themselves run after run.
#include "Objects/CGameObject.h"
#include "Physics/CPlayerBikeComponent.h"
#include "Sound/CMotionSoundLayers.h"

#include "tests/src/Sound/SoundManagerFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Both size attributes are one more than the highest uid listed: the sounds run from 0 to 3, and
// the single group has uid 3. The nine engine layers' sounds are not declared here; WritePack only
// adds their wave files.
constexpr const char* kBikePackDescription = R"(<soundpack>
    <sounds size="4">
        <sound uid="0" label="sfx_motion_layer_1" format="pcm" group="3" loop="yes"/>
        <sound uid="1" label="sfx_motion_layer_2" format="pcm" group="3" loop="yes"/>
        <sound uid="2" label="sfx_motion_layer_3" format="pcm" group="3" loop="yes"/>
        <sound uid="3" label="sfx_chopper" format="pcm" group="3" loop="yes"/>
    </sounds>
    <groups size="4"><group uid="3" pos3d="no" name="effects"/></groups>
</soundpack>)";

// The time step given to the engine for each frame, so 400 frames are 13.2 seconds of riding.
constexpr int kSoundFrameMs = 33;

class PlayerBikeSoundTest : public sound_tests::SoundManagerFixture {
protected:
    // Each of the 13 names gets the same tone, so a difference in loudness between layers or
    // frames cannot come from the samples.
    void WritePack(tools::CustomPakWriter& pack) override {
        pack.add("VESK3_SONQ_SDD.xml", kBikePackDescription, true);
        for (const char* name : {"sfx_motion_layer_1", "sfx_motion_layer_2", "sfx_motion_layer_3", "sfx_chopper",
                                 "sfx_sb_onidle", "sfx_sb_onverylow", "sfx_sb_onlow", "sfx_sb_onmid", "sfx_sb_onhigh",
                                 "sfx_sb_idle", "sfx_sb_offidle", "sfx_sb_offverylow", "sfx_sb_offmid"}) {
            pack.add(std::string(name) + ".wav", sound_tests::ToneWav());
        }
    }

    // The gains of the four motion layers, frame by frame, as the bike speeds up from rest to full speed.
    std::vector<std::array<float, 4>> Accelerate(CPlayerBikeComponent& bike, int frames) {
        // The throttle climbs by 0.066 a frame and is full from frame 16, where 1.056 is cut to 1.
        // The order within a frame matters: the engine moves first, the sound takes its new state,
        // Pass() lets the sound manager work, and only then are the gains read.
        std::vector<std::array<float, 4>> gains;
        for (int frame = 1; frame <= frames; ++frame) {
            bike.UpdateEngine(std::min(1.0f, 0.066f * static_cast<float>(frame)), kSoundFrameMs);
            bike.UpdateEngineSound();
            Pass();
            std::array<float, 4> frameGains{};
            for (size_t layer = 0; layer < 4; ++layer) {
                const sonq::Emitter* emitter = EmitterOf(bike.GetMotionEmitters()[layer]);
                // A missing emitter is recorded as -1, which keeps it apart from a layer that
                // exists but is silent at 0.
                frameGains[layer] = emitter != nullptr ? emitter->userGain : -1.0f;
            }
            gains.push_back(frameGains);
        }
        return gains;
    }
};

TEST_F(PlayerBikeSoundTest, TheEngineGrowsLouderFromRestAndStopsSilent) {
    // One list of gains per ride, kept outside the loop so that the two rides can be compared at
    // the end.
    std::vector<std::array<float, 4>> runs[2];
    for (std::vector<std::array<float, 4>>& run : runs) {
        Start();
        CGameObject owner(15);
        CPlayerBikeComponent bike(&owner);
        bike.CreateEngineSound();
        bike.StartEngineSound();
        bike.GetEngine().Start();
        for (const int64_t emitter : bike.GetMotionEmitters()) {
            EXPECT_TRUE(Playing(emitter)) << "the four motion layers loop from the start";
        }
        run = Accelerate(bike, 400);
        // The chopper layer follows the rpm up to 9000: through the gears it grows louder.
        const auto meanChopper = [&run](size_t first) {
            // Averaging 30 frames evens out short swings, such as those of a gear change. The run
            // must hold at least 30 frames from first on; with 400 frames the last window covers
            // 370 to 399.
            float sum = 0.0f;
            for (size_t frame = first; frame < first + 30; ++frame) {
                sum += run[frame][3];
            }
            return sum / 30.0f;
        };
        EXPECT_GT(meanChopper(run.size() - 30), 2.0f * meanChopper(0));
        EXPECT_EQ(bike.GetSoundCommand().kind, SMotionSoundCommand::kUpdate);
        EXPECT_EQ(bike.GetSoundCommand().rpm, bike.GetEngine().GetCommandRpm());
        EXPECT_GE(bike.GetEngine().GetGear(), 3);
        bool engineLayerSounds = false;
        // One sounding layer out of the five is enough here, while after the stop all five must be
        // gone.
        for (int32_t layer = 0; layer < 5; ++layer) {
            engineLayerSounds = engineLayerSounds || !bike.GetEngineLayers()->GetLayerEmitter(true, layer).IsInvalid();
        }
        EXPECT_TRUE(engineLayerSounds) << "the throttle-on engine layers sound while the bike speeds up";

        // The ids are copied before the stop, so the later check asks about the very emitters that
        // were playing.
        const std::array<int64_t, 4> emitters = bike.GetMotionEmitters();
        bike.StopEngineSound();
        bike.UpdateEngineSound();
        Pass(3);
        for (const int64_t emitter : emitters) {
            EXPECT_FALSE(Playing(emitter)) << "stopping silences the motion layers";
        }
        for (int32_t layer = 0; layer < 5; ++layer) {
            EXPECT_TRUE(bike.GetEngineLayers()->GetLayerEmitter(true, layer).IsInvalid());
        }
        EXPECT_EQ(bike.GetSoundMode(), SMotionSoundCommand::kStop);
        // The second ride must not inherit anything from the first, so the manager goes, the
        // library is reset and the file system is installed again before the next Start().
        manager.reset();
        sonq::ResetSonqForTests();
        ASSERT_TRUE(sonq::InstallFileSystem(sonq::New<CustomSonqFileSystem>(gameFileSystem.get())));
    }
    // The gains are compared exactly, without a tolerance: 400 frames of four floats must match
    // bit for bit in value.
    EXPECT_EQ(runs[0], runs[1]) << "the same ride sounds the same";
}

} // namespace
