/*
 * Checks the manager's general behaviour against a real engine and a small pack: looking up names,
 * reverb presets, switching and muting groups, device limits, pitch, fades and sounds attached to
 * scene nodes. The numbers used as sound ids are the uids in kDescription, so entries there cannot
 * be renumbered without changing the tests. A play returns an emitter id, through which EmitterOf
 * and Playing look at the engine's own state. Pass lets the engine act on what was asked, and
 * Update is the manager's own step, which moves attached emitters and releases those that ended.
 */
#include "Device/DeviceOptions.h"
#include "Sound/CSoundManager.h"
#include "sonq/src/HQReverb.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/SonqLog.h"
#include "tests/src/Sound/SoundManagerFixture.h"
#include "tools/sound/FxbWriter.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

using sound_tests::ToneWav;

// The test pack: effects (group 2, positioned; one with a negative reference distance), music (group 1),
// a stream (group 4), sounds in the low-sound banks, sounds with custom parameters and an event.
constexpr const char* kDescription = R"(<soundpack>
    <sounds size="11">
        <sound uid="0" label="sfx_menu_pause" format="pcm" group="2"/>
        <sound uid="1" label="sfx_loop" format="pcm" group="2" loop="yes"/>
        <sound uid="2" label="m_theme" format="pcm" group="1" loop="yes" bank="18"/>
        <sound uid="3" label="a.b" format="pcm" group="2"/>
        <sound uid="4" label="vo_line" format="pcm" group="4"/>
        <sound uid="5" label="sfx_bank15" format="pcm" group="2" bank="15"/>
        <sound uid="6" label="sfx_bank1" format="pcm" group="2" bank="1"/>
        <sound uid="7" label="sfx_one_param" format="pcm" group="2" customparam="a" customparamqty="1"/>
        <sound uid="8" label="sfx_two_params" format="pcm" group="2" customparam="a;b" customparamqty="2"/>
        <sound uid="9" label="sfx_near" format="pcm" group="3" refdistance="-1"/>
        <sound uid="10" label="sfx_ui" format="pcm" group="0"/>
    </sounds>
    <groups size="5">
        <group uid="1" pos3d="no" name="music"/>
        <group uid="2" pos3d="yes" name="effects"/>
        <group uid="3" pos3d="yes" name="near"/>
        <group uid="4" pos3d="no" name="voice"/>
    </groups>
    <banks size="20">
        <bank uid="1" maxplaybacks="30"/>
        <bank uid="2" maxplaybacks="30"/>
        <bank uid="7" maxplaybacks="5"/>
        <bank uid="15" maxplaybacks="30"/>
        <bank uid="18" maxplaybacks="30"/>
    </banks>
    <events size="1"><event uid="0" label="ev_shot" value="0"/></events>
</soundpack>)";

class SoundManagerTest : public sound_tests::SoundManagerFixture {
protected:
    void WritePack(tools::CustomPakWriter& pack) override {
        pack.add("VESK3_SONQ_SDD.xml", kDescription, true);
        for (const char* name : {"sfx_menu_pause", "sfx_loop", "m_theme", "a.b", "vo_line", "sfx_bank15", "sfx_bank1",
                                 "sfx_one_param", "sfx_two_params", "sfx_near", "sfx_ui"}) {
            pack.add(std::string(name) + ".wav", ToneWav());
        }
        tools::FxbProgram room;
        room.name = "VESK3_MediumLargeMetalRo";
        room.parameters = tools::DefaultReverbParameters();
        tools::FxbBank reverbs;
        reverbs.programs.push_back(room);
        // Copied from the first program so that the two differ only in name and decay, which makes
        // the decay alone enough to tell which preset is in force.
        tools::FxbProgram cave = room;
        cave.name = "cave";
        // The parameter is stored as a fraction of 8, so 0.5 is read back as the 4.0 that the
        // preset test expects.
        cave.parameters[4] = 4.0f / 8.0f; // a decay of 4 s
        reverbs.programs.push_back(cave);
        pack.add("vesk3_reverbs.fxb", tools::WriteFxb(reverbs));
    }
};

TEST_F(SoundManagerTest, NamesFindTheirSoundOrEventWithoutExtensionOrCase) {
    CSoundManager& sound = Start();
    ASSERT_EQ(sound.GetSoundCount(), 11);
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {
        {"sfx_menu_pause.wav", 0}, {"SFX_MENU_PAUSE", 0}, {"a.b.wav", 3}, {"ev_shot", 0 | 0x8000}, {"missing", -1},
    };
    // "a.b.wav" loses only its last extension and still finds sound 3. An event's id carries the
    // bit 0x8000 on top of its number, so event 0 gives 32768 and cannot be mistaken for sound 0.
    for (const auto& test : cases) {
        EXPECT_EQ(sound.GetSoundId(test.name), test.id) << test.name;
    }
    EXPECT_EQ(sound.GetSoundFileName(3), "a.b.wav");
    EXPECT_EQ(sound.GetSoundDuration(0), 2000);
    EXPECT_EQ(sound.GetSoundDuration(1000000), 0);
}

TEST_F(SoundManagerTest, TheDevicesReverbSitsOnTheFirstAuxiliaryBusWithTheStartUpPreset) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local list, so it is taken out again right after Start,
    // before the list can go out of scope. Only what is logged during the start is collected.
    sonq::SetLogSink([&lines](const std::string& line) { lines.push_back(line); });
    // The object is never passed on: it only has to exist before Start for the manager to install
    // the reverb its profile asks for.
    DeviceOptions device;
    CSoundManager& sound = Start();
    sonq::SetLogSink({});
    EXPECT_EQ(sound.GetReverbPreset(), "VESK3_MediumLargeMetalRo");
    sonq::MinibusManager* buses = sonq::MinibusManager::GetInstance();
    ASSERT_NE(buses, nullptr);
    EXPECT_TRUE(buses->GetAuxBus(1)->HasEffect());
    EXPECT_FALSE(buses->GetAuxBus(2)->HasEffect());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("HQReverb"), std::string::npos) << line; // the bank loaded and held the preset
    }
}

// A level's preset reaches the installed reverb; the name is kept either way for the checkpoint.
TEST_F(SoundManagerTest, ALevelsReverbPresetReachesTheReverbOfTheFirstAuxiliaryBus) {
    DeviceOptions device; // its profile has "Reverb"
    CSoundManager& sound = Start();
    ASSERT_NE(sound.GetReverb(), nullptr);
    // This local hides the fixture's sound engine of the same name for the rest of the test. It is
    // fetched once, so the later values show that the presets reach this same reverb.
    sonq::HQReverbEngine* engine = sound.GetReverb()->GetEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_FLOAT_EQ(engine->GetParameter(&sonq::HQReverbPreset::decayTime), 1.49f);
    sound.SetReverbPreset("cave", 0);
    EXPECT_FLOAT_EQ(engine->GetParameter(&sonq::HQReverbPreset::decayTime), 4.0f);
    // Coming from the cave's 4 s, the fall back to 1.49 is a visible change; asked for straight
    // after the start, an unknown preset could not be told from one that did nothing.
    sound.SetReverbPreset("missing", 0);
    EXPECT_EQ(sound.GetReverbPreset(), "missing");
    EXPECT_FLOAT_EQ(engine->GetParameter(&sonq::HQReverbPreset::decayTime), 1.49f); // the default preset
}

TEST_F(SoundManagerTest, SwitchedOffGroupsHoldLoopsAndRefuseOneShots) {
    CSoundManager& sound = Start();
    // A gain of zero counts as switching the group off. What happens to a play then depends on
    // whether it loops: a one-shot would be over before the group returns, so it gets no emitter
    // and no record.
    sound.SetGroupGain(CSoundManager::kEffectsMask, 0.0f, 0.0f);
    EXPECT_FALSE(sound.IsEffectsOn());
    int32_t oneShot = 0;
    EXPECT_EQ(sound.PlaySound(oneShot, 0, 0, false), CSoundManager::kNoEmitter);
    EXPECT_EQ(sound.GetActiveSoundCount(), 0u);

    int32_t loop = 1;
    const int64_t held = sound.PlaySound(loop, -1, 0, false);
    ASSERT_NE(held, CSoundManager::kNoEmitter);
    ASSERT_EQ(sound.GetActiveSoundCount(), 1u);
    EXPECT_TRUE(sound.GetActiveResumeFlag(0));
    // The held loop has a valid emitter and is flagged to resume, but the engine must not be
    // playing it, even after two passes.
    Pass(2);
    EXPECT_FALSE(Playing(held));

    sound.SetGroupGain(CSoundManager::kEffectsMask, 1.0f, 0.0f);
    Pass(2);
    EXPECT_TRUE(Playing(held)) << "heard once effects are on";

    // Sound off: 3-D plays are refused even when looping, plain looping plays are held.
    sound.SetMasterGain(0.0f, 0.0f);
    EXPECT_EQ(sound.PlaySound3D(1, vector3df(), -1, 0), CSoundManager::kNoEmitter);
    int32_t theme = 2;
    EXPECT_NE(sound.PlaySound(theme, -1, 0, false), CSoundManager::kNoEmitter);
    Pass(2);
    EXPECT_TRUE(sound.IsSoundIdPlaying(2)) << "held while sound is off, it counts as playing";
    EXPECT_EQ(sound.GetThemeSoundId(), 2);

    // While the whole sound is off, switching a single group changes nothing: music still counts
    // as on and its gain in the engine stays exactly what it was.
    const float musicGain = engine->GetGroupGain(1);
    sound.SetGroupGain(CSoundManager::kMusicMask, 0.0f, 0.0f);
    EXPECT_TRUE(sound.IsMusicOn());
    EXPECT_EQ(engine->GetGroupGain(1), musicGain);
}

TEST_F(SoundManagerTest, MusicMutesAreCountedAndASecondMusicLoopIsNotRecorded) {
    CSoundManager& sound = Start();
    int32_t theme = 2;
    const int64_t first = sound.PlaySound(theme, -1, 0, false);
    // Pausing clears the entry's flag, so that the flag found set after the second play must have
    // been set by that play.
    sound.PauseSound(2, first, 0);
    EXPECT_FALSE(sound.GetActiveResumeFlag(0));
    const int64_t second = sound.PlaySound(theme, -1, 0, false);
    EXPECT_NE(second, CSoundManager::kNoEmitter) << "it plays";
    EXPECT_EQ(sound.GetActiveSoundCount(), 1u) << "but is not recorded";
    EXPECT_TRUE(sound.GetActiveResumeFlag(0)) << "the first entry is to resume";

    // Two mutes and one unmute leave a count of 1, so the music stays muted. Only the unmute that
    // brings the count to 0 clears the group's bit.
    sound.MuteGroups(true, CSoundManager::kMusicMask);
    sound.MuteGroups(true, CSoundManager::kMusicMask);
    sound.MuteGroups(false, CSoundManager::kMusicMask);
    EXPECT_EQ(sound.GetMutedGroups() & CSoundManager::kMusicMask, CSoundManager::kMusicMask);
    EXPECT_EQ(sound.GetMusicMuteCount(), 1);
    sound.MuteGroups(false, CSoundManager::kMusicMask);
    EXPECT_EQ(sound.GetMutedGroups(), 0);
}

TEST_F(SoundManagerTest, TheDeviceLimitsBanksAndSoundsWithCustomParameters) {
    DeviceOptions device;
    // Set before Start, because the bank limits are read back right after it without any further
    // call.
    device.lowSounds = true;
    CSoundManager& sound = Start();
    const sonq::PriorityBankTable& banks = sonq::FindSonqEngineInternal()->GetPriorityBanks();
    const struct {
        int bank;
        int maxPlaybacks;
    } limits[] = {{1, 8}, {2, 4}, {7, 5}, {15, 0}, {18, 4}};
    // Banks 1, 2, 15 and 18 ask for 30 playbacks in the description and are cut down, bank 15 to
    // none at all. Bank 7 keeps the 5 it was given.
    for (const auto& limit : limits) {
        EXPECT_EQ(banks.GetBank(limit.bank).maxPlaybacks, limit.maxPlaybacks) << limit.bank;
    }
    EXPECT_EQ(sound.PlaySound(5, 0), CSoundManager::kNoEmitter) << "bank 15 never plays";
    EXPECT_NE(sound.PlaySound(6, 0), CSoundManager::kNoEmitter);

    device.lowSounds = false;
    const struct {
        int level;
        bool oneParam;
        bool twoParams;
    } levels[] = {{0, true, true}, {1, false, true}, {2, false, false}};
    for (const auto& level : levels) {
        // Changed while the manager runs, and the very next play must follow it. Level 1 refuses
        // the sound with one custom parameter but still plays the one with two; level 2 refuses
        // both.
        device.soundLevel = level.level;
        EXPECT_EQ(sound.PlaySound(7, 0) != CSoundManager::kNoEmitter, level.oneParam) << level.level;
        EXPECT_EQ(sound.PlaySound(8, 0) != CSoundManager::kNoEmitter, level.twoParams) << level.level;
    }
}

TEST_F(SoundManagerTest, ThePitchScaleSparesExemptEffectsAndNegativeDistancesPlaceNothing) {
    CSoundManager& sound = Start();
    int32_t effect = 0;
    const int64_t scaled = sound.PlaySound(effect, 1, 0, false);
    int32_t exempt = 0;
    // The last argument exempts this play from the pitch scale. It is the same sound as the one
    // before, so only the argument can account for the different pitch; the theme is spared
    // without it.
    const int64_t spared = sound.PlaySound(exempt, 1, 0, true);
    int32_t music = 2;
    const int64_t theme = sound.PlaySound(music, 1, 0, false);
    Pass();
    sound.SetPitchScale(0.5f);
    EXPECT_FLOAT_EQ(EmitterOf(scaled)->pitch, 0.5f);
    EXPECT_FLOAT_EQ(EmitterOf(spared)->pitch, 1.0f);
    EXPECT_FLOAT_EQ(EmitterOf(theme)->pitch, 1.0f);
    // A mark written straight into the emitter: had the scale been applied a second time, it would
    // have been overwritten with 0.5.
    EmitterOf(scaled)->pitch = 0.7f;
    sound.SetPitchScale(0.5f);
    EXPECT_FLOAT_EQ(EmitterOf(scaled)->pitch, 0.7f) << "the same scale again does nothing";

    // The scale of 0.5 is still in force here, so the pitch of 1 shows that this sound is passed
    // over. Its reference distance in the pack is -1; sound 0 has none given and is placed at x =
    // 5.
    const int64_t near = sound.PlaySound3D(9, vector3df(5.0f, 0.0f, 0.0f), 1, 0);
    ASSERT_NE(near, CSoundManager::kNoEmitter);
    EXPECT_EQ(EmitterOf(near)->position[0], 0.0f) << "no position";
    EXPECT_FLOAT_EQ(EmitterOf(near)->pitch, 1.0f) << "nor the pitch scale";
    const int64_t placed = sound.PlaySound3D(0, vector3df(5.0f, 0.0f, 0.0f), 1, 0);
    EXPECT_EQ(EmitterOf(placed)->position[0], 5.0f);
    EXPECT_FLOAT_EQ(EmitterOf(placed)->parameters3D[2].f, 100.0f);
}

TEST_F(SoundManagerTest, FadesReachTheEngineInSecondsAndBadIndicesDoNothing) {
    CSoundManager& sound = Start();
    int32_t loop = 1;
    const int64_t emitter = sound.PlaySound(loop, -1, 0, false);
    Pass(2);
    sound.PauseSound(1, emitter, 0);
    Pass(2);
    // Resuming takes its fade in seconds and stopping takes it in milliseconds, so 0.5f here and
    // 500 below must both arrive in the engine as 0.5.
    sound.ResumeSound(1, emitter, 0.5f);
    EXPECT_FLOAT_EQ(EmitterOf(emitter)->playFade.duration, 0.5f);
    Pass(20);
    sound.StopSound(1, emitter, 500);
    EXPECT_FLOAT_EQ(EmitterOf(emitter)->playFade.duration, 0.5f);
    // The record goes with the call itself and does not wait for the half second of fading to
    // pass.
    EXPECT_EQ(sound.GetActiveSoundCount(), 0u);

    // The pack's ids run from 0 to 10, so 11 is the first one past the end; the others are far
    // above the range and below it.
    for (const int32_t bad : {1000000, -5, 11}) {
        sound.StopSound(bad, CSoundManager::kNoEmitter, 0);
        sound.PauseSound(bad, CSoundManager::kNoEmitter, 0);
        sound.ResumeSound(bad, CSoundManager::kNoEmitter, 0.0f);
        sound.SetSoundGain(bad, CSoundManager::kNoEmitter, 0.5f, 0.0f);
        sound.SetSoundPitch(bad, CSoundManager::kNoEmitter, 0.5f);
        sound.SetSoundPosition(bad, CSoundManager::kNoEmitter, vector3df());
        EXPECT_FALSE(sound.IsSoundIdPlaying(bad));
        EXPECT_EQ(sound.PlaySound(bad, 0), CSoundManager::kNoEmitter);
    }
}

TEST_F(SoundManagerTest, AnAttachedEmitterFollowsItsNodeAndLetsItGoWhenItEnds) {
    CSoundManager& sound = Start();
    const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
    node->updateAbsolutePosition();
    // Counted before the play, so that the one extra reference can be put down to the attachment
    // and its release checked at the end.
    const int32_t references = node->getReferenceCount();
    const int64_t emitter = sound.PlaySound3D(0, vector3df(), 0, 0, node.get());
    ASSERT_NE(emitter, CSoundManager::kNoEmitter);
    EXPECT_EQ(sound.GetAttachedCount(), 1u);
    EXPECT_EQ(node->getReferenceCount(), references + 1);

    node->setPosition(vector3df(10.0f, 0.0f, 0.0f));
    // The emitter follows the absolute position, which setPosition alone does not bring up to
    // date; the manager then carries it to the emitter in Update.
    node->updateAbsolutePosition();
    sound.Update();
    EXPECT_EQ(EmitterOf(emitter)->position[0], 10.0f);

    Pass();
    sound.StopSound(0, emitter, 0);
    // The stop has to be carried out by the engine first. Only then can Update find the emitter
    // ended and give the node's reference back.
    Pass(3);
    sound.Update();
    EXPECT_EQ(sound.GetAttachedCount(), 0u);
    EXPECT_EQ(node->getReferenceCount(), references);
}

} // namespace
