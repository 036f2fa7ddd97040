// The jeep's engine as the audio engine plays it: its seven recordings read into memory, the accelerating layers
// sounding while the player pulls away, paused while the game is paused and playing on after, stopped when
// nobody is aboard.
#include "Physics/CVehicleCarEngineSound.h"

#include "Objects/Records/CComponentVehicleCar.h"
#include "Sound/CSoundManager.h"

#include "tests/src/Sound/SoundManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kJeepPackDescription = R"(<soundpack>
    <sounds size="1"><sound uid="0" label="sfx_unused" format="pcm" group="3"/></sounds>
</soundpack>)";

constexpr const char* kJeepLayerFiles[] = {"sfx_jeep_onverylow",  "sfx_jeep_onlow",  "sfx_jeep_onmid", "sfx_jeep_idle",
                                           "sfx_jeep_offverylow", "sfx_jeep_offlow", "sfx_jeep_offmid"};
constexpr int32_t kLayerFrameMs = 33;

class VehicleCarEngineLayersTest : public sound_tests::SoundManagerFixture {
protected:
    void WritePack(tools::CustomPakWriter& pack) override {
        pack.add("VESK3_SONQ_SDD.xml", kJeepPackDescription, true);
        for (const char* name : kJeepLayerFiles) {
            pack.add(std::string(name) + ".wav", sound_tests::ToneWav());
        }
    }
    // One frame of the player driving at the speed with full throttle, sent in the mode.
    void Frame(CVehicleCarEngineSound& sound, float speedKmH, int32_t mode) {
        CVehicleCarEngineSound::SFrame frame;
        frame.speedKmH = speedKmH;
        frame.throttle = 1.0f;
        frame.frameMs = kLayerFrameMs;
        frame.playerDriven = true;
        sound.Simulate(frame, {});
        sound.Send(mode, {});
        Pass();
    }
    // The layers of a set that sound now.
    int Sounding(const CVehicleCarEngineSound& sound, bool onSet, int layers) {
        int playing = 0;
        for (int layer = 0; layer < layers; ++layer) {
            playing += engine->IsPlaying(sound.GetLayers().GetLayerEmitter(onSet, layer)) ? 1 : 0;
        }
        return playing;
    }
};

TEST_F(VehicleCarEngineLayersTest, TheLayersSoundWhileDrivingPauseWithTheGameAndStopWhenNobodyIsAboard) {
    Start();
    const SMotionSoundDesc desc = CVehicleCarEngineSound::MakeDescription(1.0f, true);
    for (int layer = 0; layer < 3; ++layer) {
        EXPECT_FALSE(desc.on.sources[static_cast<size_t>(layer)].IsInvalid()) << "accelerating layer " << layer;
    }
    for (int layer = 0; layer < 4; ++layer) {
        EXPECT_FALSE(desc.off.sources[static_cast<size_t>(layer)].IsInvalid()) << "decelerating layer " << layer;
    }

    CVehicleCarEngineSound sound;
    ASSERT_TRUE(sound.Create(1.0f));
    for (int frame = 0; frame < 30; ++frame) {
        Frame(sound, 1.0f + static_cast<float>(frame), CVehicleCarEngineSound::MODE_RUNNING);
    }
    EXPECT_GT(sound.GetRpm(), CVehicleCarEngineSound::kIdleRpm);
    EXPECT_GT(Sounding(sound, true, 3), 0) << "pulling away: the accelerating layers";
    const int sounding = Sounding(sound, true, 3);

    Frame(sound, 30.0f, CVehicleCarEngineSound::MODE_SILENT);
    Pass(10);
    EXPECT_EQ(Sounding(sound, true, 3), 0) << "paused";
    Frame(sound, 30.0f, CVehicleCarEngineSound::MODE_RUNNING);
    EXPECT_EQ(Sounding(sound, true, 3), sounding) << "the same layers play on";

    Frame(sound, 30.0f, CVehicleCarEngineSound::MODE_NOBODY);
    Pass(10);
    EXPECT_EQ(Sounding(sound, true, 3) + Sounding(sound, false, 4), 0) << "stopped";
}

} // namespace
