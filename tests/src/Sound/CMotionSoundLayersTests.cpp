/*
 * Feeds sequences of commands to a CMotionSoundLayers and reads the engine's emitters back to see
 * which layers sound, at what pitch and at what gain. StartLayers brings the fixture's engine up
 * and passes Init a description whose sources were loaded from the test pack; after that each
 * At(...) given to ApplyCommand stands for one frame. The choice between the on and the off set
 * depends on the frames that went before, so the order and number of updates are part of a test.
 * Pitch and gain can be read straight after a command, while the playing state is read after a
 * Pass of the engine.
 */
#include "Sound/CMotionSoundLayers.h"
#include "Sound/CSoundManager.h"
#include "tests/src/Sound/SoundManagerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using sound_tests::ToneWav;

// The layers load layer.wav from the pack by file name, so the sound listed here is never played
// and has no file in the pack.
constexpr const char* kLayerPackDescription = R"(<soundpack>
    <sounds size="1"><sound uid="0" label="sfx_unused" format="pcm" group="3"/></sounds>
</soundpack>)";

// A car's engine: four on layers with the overlaps of a real recording set, two off layers.
SMotionSoundDesc CarEngine(sonq::SonqEngine& engine) {
    SMotionSoundDesc desc(4, 2);
    desc.minRpm = 800;
    desc.maxRpm = 7275;
    desc.rpm = 800;
    // Neighbouring ranges overlap at 2089..2689, 3134..3680 and 4596..5432. The expected gains
    // below are computed from these bounds, so a change here means working them out again.
    const int32_t onStart[] = {0, 2089, 3134, 4596};
    const int32_t onEnd[] = {2689, 3680, 5432, 7275};
    const int32_t onPitch[] = {2100, 2800, 3850, 5950};
    for (size_t i = 0; i < 4; ++i) {
        desc.on.sources[i] = engine.LoadDataSourceFromFile("layer.wav", 1, 3);
        desc.on.startRpm[i] = onStart[i];
        desc.on.endRpm[i] = onEnd[i];
        desc.on.pitchRpm[i] = onPitch[i];
    }
    const int32_t offStart[] = {0, 3000};
    const int32_t offEnd[] = {3500, 7275};
    const int32_t offPitch[] = {1500, 5000};
    for (size_t i = 0; i < 2; ++i) {
        desc.off.sources[i] = engine.LoadDataSourceFromFile("layer.wav", 1, 3);
        desc.off.startRpm[i] = offStart[i];
        desc.off.endRpm[i] = offEnd[i];
        desc.off.pitchRpm[i] = offPitch[i];
    }
    return desc;
}

SMotionSoundCommand At(int32_t rpm, int32_t gear = 1) {
    SMotionSoundCommand command;
    command.kind = SMotionSoundCommand::kUpdate;
    command.rpm = rpm;
    command.gear = gear;
    return command;
}

class MotionSoundLayersTest : public sound_tests::SoundManagerFixture {
protected:
    void WritePack(tools::CustomPakWriter& pack) override {
        pack.add("VESK3_SONQ_SDD.xml", kLayerPackDescription, true);
        pack.add("layer.wav", ToneWav());
    }
    // The engine is running and the layers have their description; the first update starts the off set.
    CMotionSoundLayers& StartLayers(const SMotionSoundDesc* desc = nullptr) {
        // Start has to come first, because CarEngine loads its sources through the engine that
        // Start brings up. The returned reference is to the fixture's own object, which TearDown
        // destroys.
        Start();
        layers = std::make_unique<CMotionSoundLayers>();
        EXPECT_TRUE(layers->Init(desc != nullptr ? *desc : CarEngine(*engine)));
        return *layers;
    }
    sonq::Emitter* Layer(bool onSet, int32_t layer) const {
        const sonq::EmitterHandle& handle = layers->GetLayerEmitter(onSet, layer);
        // A layer that holds no emitter comes back as null, which lets the tests tell a stopped
        // layer from one playing silently.
        return handle.IsInvalid() ? nullptr : EmitterOf(static_cast<int64_t>(handle.GetId()));
    }
    void TearDown() override {
        // The layers go before the base class takes its part down. Left to the member's destructor
        // they would live on until the fixture object itself is destroyed, which happens after
        // TearDown.
        layers.reset();
        SoundManagerFixture::TearDown();
    }

    std::unique_ptr<CMotionSoundLayers> layers;
};

TEST_F(MotionSoundLayersTest, NeighbouringLayersCrossFadeAndArePitchedBySpeed) {
    CMotionSoundLayers& motion = StartLayers();
    motion.ApplyCommand(At(800));
    ASSERT_EQ(motion.GetThrottle(), 0);
    ASSERT_NE(Layer(false, 0), nullptr) << "the off set starts";

    motion.ApplyCommand(At(2500));
    EXPECT_EQ(motion.GetThrottle(), 1) << "the first rising frame takes the on set";
    ASSERT_NE(Layer(true, 0), nullptr);
    ASSERT_NE(Layer(true, 1), nullptr);
    // Pitch is the current speed over the layer's recorded speed. 2500 lies 411 into the 600 wide
    // overlap 2089..2689, so the rising layer gets 411/600 = 0.685 and the leaving one the
    // remaining 0.315.
    EXPECT_FLOAT_EQ(Layer(true, 0)->pitch, 2500.0f / 2100.0f);
    EXPECT_FLOAT_EQ(Layer(true, 0)->userGain, 1.0f - 411.0f / 600.0f);
    EXPECT_FLOAT_EQ(Layer(true, 1)->pitch, 2500.0f / 2800.0f);
    EXPECT_FLOAT_EQ(Layer(true, 1)->userGain, 411.0f / 600.0f);
    EXPECT_EQ(Layer(true, 2), nullptr);
    EXPECT_EQ(Layer(false, 0), nullptr) << "the off set let go";
    Pass();

    // Within the margin a layer that left its range keeps playing, silent; beyond it, it stops.
    motion.ApplyCommand(At(2700));
    ASSERT_NE(Layer(true, 0), nullptr);
    EXPECT_FLOAT_EQ(Layer(true, 0)->userGain, 0.0f);
    // Layer 0 ended at 2689: 2700 was 11 past it and kept the emitter, 4000 is far past it. Layer
    // 1 ended at 3680 and layer 3 begins at 4596, which leaves only layer 2.
    motion.ApplyCommand(At(4000));
    EXPECT_EQ(Layer(true, 0), nullptr);
    EXPECT_EQ(Layer(true, 1), nullptr);
    ASSERT_NE(Layer(true, 2), nullptr);
    EXPECT_FLOAT_EQ(Layer(true, 2)->userGain, 1.0f) << "alone in its range, at full gain";
    EXPECT_FLOAT_EQ(Layer(true, 2)->pitch, 4000.0f / 3850.0f);
    EXPECT_EQ(Layer(true, 3), nullptr);

    // Speeds are held to the engine's range.
    motion.ApplyCommand(At(9000));
    EXPECT_EQ(motion.GetRpm(), 7275);
}

TEST_F(MotionSoundLayersTest, TheOffSetTakesOverAfterTenFallingFramesOrAtAGearChange) {
    CMotionSoundLayers& motion = StartLayers();
    motion.ApplyCommand(At(800));
    motion.ApplyCommand(At(1000));
    motion.ApplyCommand(At(1000));
    EXPECT_EQ(motion.GetThrottle(), 1) << "a flat frame keeps the on set";
    Pass();
    // The handle is copied while the on set still plays, since a set that lets go no longer gives
    // its emitters out and the fade could not be looked up.
    const sonq::EmitterHandle onLayer = motion.GetLayerEmitter(true, 0);

    int32_t rpm = 1000;
    for (int falling = 1; falling <= 10; ++falling) {
        motion.ApplyCommand(At(rpm -= 10));
        EXPECT_EQ(motion.GetThrottle(), 1) << "falling frame " << falling;
    }
    // The loop brought the speed from 1000 down to 900 in ten falling frames without a switch;
    // this eleventh one, at 890, makes it.
    motion.ApplyCommand(At(rpm -= 10));
    EXPECT_EQ(motion.GetThrottle(), 0) << "the tenth falling frame after the first";
    EXPECT_FLOAT_EQ(EmitterOf(static_cast<int64_t>(onLayer.GetId()))->playFade.duration, 0.25f)
        << "the on set fades out";
    ASSERT_NE(Layer(false, 0), nullptr);
    EXPECT_FLOAT_EQ(Layer(false, 0)->playFade.duration, 0.25f) << "the off set fades in";

    // Back on; nine more rising frames keep it, the tenth with a new gear leaves it though the speed rises.
    motion.ApplyCommand(At(rpm += 10));
    ASSERT_EQ(motion.GetThrottle(), 1);
    for (int rising = 1; rising <= 9; ++rising) {
        motion.ApplyCommand(At(rpm += 10));
    }
    EXPECT_EQ(motion.GetThrottle(), 1);
    motion.ApplyCommand(At(rpm += 10, 2));
    EXPECT_EQ(motion.GetThrottle(), 0);
}

TEST_F(MotionSoundLayersTest, StopAndPauseActOnceAndAnUpdatePlaysThePausedLayersAgain) {
    CMotionSoundLayers& motion = StartLayers();
    motion.ApplyCommand(At(800));
    Pass();
    const sonq::EmitterHandle layer = motion.GetLayerEmitter(false, 0);
    ASSERT_TRUE(engine->IsPlaying(layer));

    SMotionSoundCommand pause;
    pause.kind = SMotionSoundCommand::kPause;
    EXPECT_EQ(motion.ApplyCommand(pause), SMotionSoundCommand::kPause);
    // Ten passes give the fade time to end, so that the emitter has really come to rest when it is
    // asked.
    Pass(10);
    EXPECT_FALSE(engine->IsPlaying(layer));
    EXPECT_TRUE(engine->IsValid(motion.GetLayerEmitter(false, 0))) << "kept, paused";
    motion.ApplyCommand(At(800));
    Pass();
    EXPECT_TRUE(engine->IsPlaying(layer)) << "the same emitter plays on";

    // The kind is left as constructed, and a command in that state is a stop, as the returned
    // value shows.
    SMotionSoundCommand stop;
    EXPECT_EQ(motion.ApplyCommand(stop), SMotionSoundCommand::kStop);
    EXPECT_TRUE(motion.GetLayerEmitter(false, 0).IsInvalid());
    EXPECT_FLOAT_EQ(EmitterOf(static_cast<int64_t>(layer.GetId()))->playFade.duration, 0.2f);
    EXPECT_EQ(motion.ApplyCommand(stop), SMotionSoundCommand::kStop);
    EXPECT_EQ(motion.ApplyCommand(pause), SMotionSoundCommand::kPause);
    Pass(10);
    EXPECT_FALSE(engine->IsPlaying(layer));
}

TEST_F(MotionSoundLayersTest, TheSpeedFilterTooManyLayersAndLayersWithoutARecordedSpeed) {
    Start();
    SMotionSoundDesc smoothed = CarEngine(*engine);
    smoothed.smoothRpm = true;
    // A recorded speed of zero cannot serve as the divisor for the pitch; this layer covers
    // 0..3500 and so is the one heard at the speed reached below.
    smoothed.off.pitchRpm[0] = 0;
    layers = std::make_unique<CMotionSoundLayers>();
    ASSERT_TRUE(layers->Init(smoothed));
    EXPECT_NEAR(layers->GetSmoothA(), 0.26773f, 1e-5f);
    EXPECT_NEAR(layers->GetSmoothB(), -0.73227f, 1e-5f);
    layers->ApplyCommand(At(3000));
    // 0.26773 * 3000 is 803.19, so nothing of an earlier speed enters the first step; smoothing
    // from 800 would have given about 1389. The result lies just above the lower limit of 800.
    EXPECT_EQ(layers->GetRpm(), 803) << "0.26773 of the step, held to the lowest speed";
    ASSERT_NE(Layer(false, 0), nullptr);
    EXPECT_FLOAT_EQ(Layer(false, 0)->pitch, 1.0f) << "no recorded speed: played as recorded";

    CMotionSoundLayers refused;
    // Eleven layers are too many in either set, so each count is tried on its own beside a small
    // one.
    EXPECT_FALSE(refused.Init(SMotionSoundDesc(11, 2)));
    EXPECT_FALSE(refused.Init(SMotionSoundDesc(2, 11)));
    EXPECT_EQ(refused.ApplyCommand(At(1000)), SMotionSoundCommand::kUpdate) << "nothing to play, nothing breaks";
}

} // namespace
