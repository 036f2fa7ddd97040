// A car's engine sound: the seven recordings in memory, the layer gains of each set across the start, full and
// end speeds (the speed held to at least 1000 RPM), and the engine switched off leaving the sound as it was.
#include "Physics/CCarEngineSound.h"

#include "tests/src/Sound/SoundManagerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The engine's recordings are not listed here; the pack carries them as plain files under their
// own names.
constexpr const char* kEnginePackDescription = R"(<soundpack>
    <sounds size="1"><sound uid="0" label="sfx_unused" format="pcm" group="3"/></sounds>
</soundpack>)";

constexpr int32_t kMaxRpm = 6000;

class CarEngineSoundTest : public sound_tests::SoundManagerFixture {
protected:
    void WritePack(tools::CustomPakWriter& pack) override {
        pack.add("VESK3_SONQ_SDD.xml", kEnginePackDescription, true);
        // The two sets differ in length, three layers and four, so they are walked through
        // pointers and the count is looked up for each.
        for (const auto* layers : {CCarEngineSound::kOnLayers.data(), CCarEngineSound::kOffLayers.data()}) {
            const size_t count = layers == CCarEngineSound::kOnLayers.data() ? CCarEngineSound::kOnLayers.size()
                                                                                : CCarEngineSound::kOffLayers.size();
            for (size_t i = 0; i < count; ++i) {
                // The same tone serves for every layer, since the tests look at gains and not at
                // what is heard.
                pack.add(layers[i].fileName, sound_tests::ToneWav());
            }
        }
    }
    void TearDown() override {
        // The sound holds emitters of the fixture's sound manager, so it has to go before the
        // fixture takes that down.
        sound.reset();
        SoundManagerFixture::TearDown();
    }
    CCarEngineSound& StartSound() {
        // Assigning here destroys the sound of the previous case before the new one starts, so no
        // layers carry over.
        sound = std::make_unique<CCarEngineSound>();
        EXPECT_TRUE(sound->Start(kMaxRpm, 0, 1));
        return *sound;
    }
    // Frames at the engine speed, long enough for the engine sound's smoothing to settle on it.
    void Hold(int32_t rpm) {
        for (int frame = 0; frame < 60; ++frame) {
            sound->Apply(SMotionSoundCommand::kUpdate, rpm, 2, {});
        }
    }
    // The gains of the set's layers; -1 for a layer that does not sound.
    std::vector<float> Gains(bool onSet, size_t count) const {
        std::vector<float> gains;
        for (size_t i = 0; i < count; ++i) {
            const sonq::EmitterHandle& handle = sound->GetLayers().GetLayerEmitter(onSet, static_cast<int32_t>(i));
            const sonq::Emitter* emitter =
                handle.IsInvalid() ? nullptr : EmitterOf(static_cast<int64_t>(handle.GetId()));
            // -1 tells a layer without an emitter from one that plays at gain 0.
            gains.push_back(emitter != nullptr ? emitter->userGain : -1.0f);
        }
        return gains;
    }

    std::unique_ptr<CCarEngineSound> sound;
};

TEST_F(CarEngineSoundTest, EachSetsLayersFadeAcrossTheirStartFullAndEndSpeeds) {
    Start();
    const struct {
        const char* name;
        // The set follows the direction in which the engine speed moves: a rising speed plays the
        // pressed set, a falling one the released set.
        bool falling; // reached from above: the accelerator-released set
        int32_t rpm;
        std::vector<float> gains;
    } cases[] = {
        // Pressed: 0..1560 (full 1232), 1071..2400 (full 1770), 1887..5000 (full 2943).
        {"pressed, the lowest layer's full speed", false, 1232, {1.0f - 161.0f / 489.0f, 161.0f / 489.0f, -1.0f}},
        {"pressed, the middle layer's full speed", false, 1770, {-1.0f, 1.0f, -1.0f}},
        {"pressed, the highest layer's full speed", false, 2943, {-1.0f, -1.0f, 1.0f}},
        // Released: 0..1086 (714), 746..1716 (1240), 1318..2388 (1785), 2011..5000 (2295).
        {"released, at the lowest engine speed", true, 1000, {1.0f - 254.0f / 340.0f, 254.0f / 340.0f, -1.0f, -1.0f}},
        {"released, the second layer's full speed", true, 1240, {-1.0f, 1.0f, -1.0f, -1.0f}},
        {"released, the top layers' overlap", true, 2295,
         {-1.0f, -1.0f, 1.0f - 284.0f / 377.0f, 284.0f / 377.0f}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        StartSound();
        if (test.falling) {
            // From 5000 every tested speed is reached by falling, which selects the released set.
            Hold(5000);
        }
        Hold(test.rpm);
        EXPECT_EQ(sound->GetLayers().GetThrottle(), test.falling ? 0 : 1);
        const std::vector<float> gains = Gains(!test.falling, test.gains.size());
        for (size_t i = 0; i < gains.size(); ++i) {
            // Where two layers overlap they cross-fade in a straight line and their gains add up
            // to 1. At 1232 the overlap runs from 1071 to 1560, so the second layer is 161 / 489
            // in, about 0.33, and the first has 0.67. At 1770 the first has ended and the third
            // has not begun, so the middle one plays alone.
            EXPECT_NEAR(gains[i], test.gains[i], 0.01f) << "layer " << i;
        }
        Pass();
    }
    // Below the lowest engine speed the sound stays at it.
    Hold(700);
    EXPECT_EQ(sound->GetLayers().GetRpm(), 1000);
}

TEST_F(CarEngineSoundTest, TheEngineSwitchedOffLeavesTheSoundAsItWas) {
    Start();
    StartSound();
    Hold(1770);
    const std::vector<float> before = Gains(true, 3);
    // At 1770 RPM layer 1 is the only one sounding. Its id is kept to show later that the same
    // emitter plays on and was not replaced by a new one.
    const uint64_t emitter = sound->GetLayers().GetLayerEmitter(true, 1).GetId();
    for (int frame = 0; frame < 20; ++frame) {
        // The speed and gear passed with the stop differ from the held ones on purpose: if they
        // were taken over, the layers would move toward 4000 RPM.
        sound->Apply(SMotionSoundCommand::kStop, 4000, 3, {});
    }
    EXPECT_EQ(Gains(true, 3), before);
    EXPECT_EQ(sound->GetLayers().GetLayerEmitter(true, 1).GetId(), emitter);
    EXPECT_NE(EmitterOf(static_cast<int64_t>(emitter)), nullptr) << "still there";
    // The engine speed is still near 1770, so the 4000 was not used.
    EXPECT_LT(sound->GetLayers().GetRpm(), 1800);
}

TEST(CarEngineSoundDescription, HoldsTheSevenLayersWithTheirSpeedsAndTheEnginesState) {
    // This test runs without the fixture, so the description is built with no sound engine
    // present. The speeds and counts must be complete even then; only the sources stay invalid.
    const SMotionSoundDesc desc = CCarEngineSound::MakeDescription(kMaxRpm, 1500, 3);
    EXPECT_EQ(desc.on.count, 3);
    EXPECT_EQ(desc.off.count, 4);
    // Each layer starts before the one below it ends, 1071 against 1560 and 1887 against 2400,
    // which gives the overlaps the cross-fade needs. A change to one speed must keep this order.
    EXPECT_EQ(desc.on.startRpm, (std::vector<int32_t>{0, 1071, 1887}));
    EXPECT_EQ(desc.on.pitchRpm, (std::vector<int32_t>{1232, 1770, 2943}));
    EXPECT_EQ(desc.on.endRpm, (std::vector<int32_t>{1560, 2400, 5000}));
    EXPECT_EQ(desc.off.startRpm, (std::vector<int32_t>{0, 746, 1318, 2011}));
    EXPECT_EQ(desc.off.pitchRpm, (std::vector<int32_t>{714, 1240, 1785, 2295}));
    EXPECT_EQ(desc.off.endRpm, (std::vector<int32_t>{1086, 1716, 2388, 5000}));
    EXPECT_EQ(desc.minRpm, 1000);
    EXPECT_EQ(desc.maxRpm, kMaxRpm);
    EXPECT_EQ(desc.rpm, 1500);
    EXPECT_EQ(desc.gear, 3);
    EXPECT_EQ(desc.emitter3D[1], 5000.0f);
    EXPECT_TRUE(desc.on.sources[0].IsInvalid()) << "no sound engine, nothing loaded";
}

} // namespace
