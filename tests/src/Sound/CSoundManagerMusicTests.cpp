/*
 * Plays music events, voice streams, cut-scene sounds and the theme through the real manager and
 * checks what starts, what is stopped and which records remain. The pack ties each event to one
 * sound, so the member a play reports is known beforehand. FakeLevelMusic receives what the
 * manager tells the level, and RecordingManager notes stops and stream requests before passing
 * them on. Sounds start and end in the engine during Pass, while the manager drops the records of
 * finished event plays in Update, so a test that looks at those records needs both, in that order.
 */
#include "Sound/CSoundManager.h"
#include "sonq/src/DecoderNative.h"
#include "sonq/src/Emitter.h"
#include "tests/src/Sound/SoundManagerFixture.h"
#include "tools/sound/SqnWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using sound_tests::ToneWav;

// Interactive music of two states, each looping one second of its own level.
std::string TwoStateMusic() {
    tools::SqnFile file;
    file.sampleRate = 22050;
    const auto level = [](int value) {
        return tools::SqnSegment{tools::SampleBytes(std::vector<int16_t>(22050, static_cast<int16_t>(value))), 22050, {}};
    };
    file.segments = {level(1000), level(8000)};
    // The interactive stream test asks for a state by its name and compares the number reported by
    // the decoder, so calm has to stay 0 and combat 1.
    file.states = {{0, "calm"}, {1, "combat"}};
    file.transitions = {{0, -1}, {0, 0}, {1, 0}, {1, -1}};
    file.rules = {{}};
    file.playlists = {{0, -1}, {0, -1}};
    file.groups = {{0, 0, 0, -1, -1}, {1, 0, 0, -1, -1}};
    file.entries = {{0, 0, 0}, {1, 0, 1}};
    return tools::SqnBytes(file);
}

// Music (group 1): the level's music, the action layers and a theme of bank 18; an effect, a looping effect
// and a voice line for the stream group. Every music sound is the one member of its event.
constexpr const char* kMusicPackDescription = R"(<soundpack>
    <sounds size="7">
        <sound uid="0" label="m_level" format="pcm" group="1" loop="yes"/>
        <sound uid="1" label="m_action" format="pcm" group="1" loop="yes"/>
        <sound uid="2" label="m_riser" format="pcm" group="1"/>
        <sound uid="3" label="m_stinger" format="pcm" group="1"/>
        <sound uid="4" label="m_theme" format="pcm" group="1" loop="yes" bank="18"/>
        <sound uid="5" label="sfx_shot" format="pcm" group="2"/>
        <sound uid="6" label="sfx_loop" format="pcm" group="2" loop="yes"/>
    </sounds>
    <groups size="5">
        <group uid="1" pos3d="no" name="music"/>
        <group uid="2" pos3d="no" name="effects"/>
        <group uid="4" pos3d="no" name="voice"/>
    </groups>
    <banks size="20">
        <bank uid="18" maxplaybacks="30"/>
    </banks>
    <events size="4">
        <event uid="0" label="env_m_level" type="random" value="0"/>
        <event uid="1" label="env_m_action" type="random" value="1"/>
        <event uid="2" label="env_m_riser" type="random" value="2"/>
        <event uid="3" label="env_m_stinger" type="random" value="3"/>
    </events>
</soundpack>)";

// The level's side of its music, as the level keeps it.
class FakeLevelMusic : public ILevelMusic {
public:
    std::string GetMusicEventName() const override { return "env_m_level"; }
    void SetMusicActive(bool value) override { active = value; }
    void SetMusicCountdown(int32_t milliseconds) override { countdown = milliseconds; }

    bool active = false;
    // Starts at a value the tests do not expect, so that a countdown of 0 can only come from a
    // call.
    int32_t countdown = -1;
};

// The real manager, noting the sounds stopped (with their fades) and the streams asked for.
class RecordingManager : public CSoundManager {
public:
    void StopSound(int32_t soundId, int64_t emitter, int fadeMs) override {
        // Noted before the call is passed on, and reached through the virtual call, so stops the
        // manager makes by itself, as when action music replaces the level's, are listed too.
        stops.emplace_back(soundId, fadeMs);
        CSoundManager::StopSound(soundId, emitter, fadeMs);
    }
    int32_t PlayStream(const std::string& fileName) override {
        streams.push_back(fileName);
        return CSoundManager::PlayStream(fileName);
    }

    std::vector<std::pair<int32_t, int>> stops;
    std::vector<std::string> streams;
};

class SoundMusicTest : public sound_tests::SoundManagerFixture {
protected:
    void WritePack(tools::CustomPakWriter& pack) override {
        pack.add("VESK3_SONQ_SDD.xml", kMusicPackDescription, true);
        for (const char* name : {"m_level", "m_action", "m_riser", "m_stinger", "m_theme", "sfx_shot", "sfx_loop"}) {
            pack.add(std::string(name) + ".wav", ToneWav());
        }
        // Streams are opened by file name and need no entry in the description. 33075 samples last
        // 1.5 s at 22050 a second, against the 2 s of the default tone, so the returned duration
        // tells which file was opened.
        pack.add("vo_line.wav", ToneWav(33075)); // 1.5 s
        pack.add("vo_other.wav", ToneWav());
        pack.add("m_states.sqn", TwoStateMusic());
    }
    void SetUp() override {
        SoundManagerFixture::SetUp();
        CSoundManager::SetLevelMusic(&level);
    }
    void TearDown() override {
        // The pointer is static and outlives the test, while the level is a member of this
        // fixture; without the reset the next manager would call a destroyed object.
        CSoundManager::SetLevelMusic(nullptr);
        SoundManagerFixture::TearDown();
    }
    // The emitters of the stream group the engine has, playing or not.
    std::vector<sonq::EmitterHandle> StreamEmitters() {
        // At most 64 handles are taken. Group 4 is the voice group, and stopped emitters the
        // engine still holds are returned as well, so callers ask IsPlaying themselves.
        sonq::EmitterHandle all[64];
        const int count = engine->GetAllEmitterHandles(all, 64);
        std::vector<sonq::EmitterHandle> streams;
        for (int i = 0; i < count; ++i) {
            if (engine->GetGroup(all[i]) == 4) {
                streams.push_back(all[i]);
            }
        }
        return streams;
    }

    FakeLevelMusic level;
};

TEST_F(SoundMusicTest, TheActionMusicSilencesTheLevelMusicAndItsStopBringsItBack) {
    RecordingManager& sound = Start<RecordingManager>();
    int32_t member = -1;
    const int64_t ambient = sound.PlayMusic("env_m_level", &member, -1, 0);
    EXPECT_NE(ambient, CSoundManager::kNoEmitter);
    EXPECT_EQ(member, 0);
    EXPECT_TRUE(level.active);
    EXPECT_NE(sound.PlayMusic("env_m_riser", nullptr, -1, 0), CSoundManager::kNoEmitter);
    EXPECT_NE(sound.PlayMusic("env_m_stinger", nullptr, -1, 0), CSoundManager::kNoEmitter);
    // The three plays have to be running before the action music comes, since it is the running
    // ones it is expected to stop.
    Pass();

    const int64_t action = sound.PlayMusic("env_m_action", &member, -1, 0);
    // The level music, then the (not yet running) action music, the riser and the stinger, each over 4 s.
    EXPECT_EQ(sound.stops, (std::vector<std::pair<int32_t, int>>{{0, 4000}, {2, 4000}, {3, 4000}}));
    EXPECT_FALSE(level.active);
    EXPECT_EQ(member, 1);
    Pass();
    EXPECT_TRUE(Playing(action));
    EXPECT_EQ(sound.GetEventPlayCount(), 1u) << "only the action music is left to stop by name";

    // Emptied so that the next comparison sees only the stop made by name. That one carries the
    // caller's 500 ms instead of the 4000 ms used when the action music took over.
    sound.stops.clear();
    sound.StopMusic("env_m_action", 500);
    EXPECT_EQ(sound.stops, (std::vector<std::pair<int32_t, int>>{{1, 500}}));
    EXPECT_TRUE(level.active) << "the level plays its music again";
    EXPECT_EQ(level.countdown, 0) << "at its next update";
    EXPECT_EQ(sound.GetEventPlayCount(), 0u);

    // No event play is recorded any more, yet stopping the level's own event by name still tells
    // the level that its music is off.
    sound.StopMusic("env_m_level", 0);
    EXPECT_FALSE(level.active);
}

TEST_F(SoundMusicTest, MusicOffUnknownNamesAndFinishedPlaysLeaveNoRecord) {
    CSoundManager& sound = Start();
    sound.SetGroupGain(CSoundManager::kMusicMask, 0.0f, 0.0f);
    // Set by hand so that the refused play has something to switch off; the flag would otherwise
    // be false already.
    level.active = true;
    int32_t member = 7;
    EXPECT_EQ(sound.PlayMusic("env_m_level", &member, -1, 0), CSoundManager::kNoEmitter);
    EXPECT_FALSE(level.active);
    EXPECT_EQ(sound.GetEventPlayCount(), 0u);
    sound.SetGroupGain(CSoundManager::kMusicMask, 1.0f, 0.0f);

    // "m_riser" is the label of a sound and not of an event, so it is refused just like an unknown
    // or an empty name. Stopping such a name must do nothing either.
    for (const char* notMusic : {"env_m_unknown", "m_riser", ""}) {
        EXPECT_EQ(sound.PlayMusic(notMusic, &member, -1, 0), CSoundManager::kNoEmitter) << notMusic;
        EXPECT_EQ(member, -1) << notMusic;
        sound.StopMusic(notMusic, 0);
    }
    EXPECT_EQ(sound.GetEventPlayCount(), 0u);

    const int64_t riser = sound.PlayMusic("env_m_riser", &member, -1, 0);
    Pass();
    sound.Update();
    EXPECT_EQ(sound.GetEventPlayCount(), 1u) << "kept while its member plays";
    // The member is stopped directly and not by its event name, so the event's record stays
    // behind. Update drops it once the pass has ended the emitter.
    sound.StopSound(member, riser, 0);
    Pass();
    sound.Update();
    EXPECT_EQ(sound.GetEventPlayCount(), 0u);
}

TEST_F(SoundMusicTest, OneStreamPlaysAtATimeAndItsDurationComesBackEvenWhenStreamsAreOff) {
    RecordingManager& sound = Start<RecordingManager>();
    EXPECT_EQ(sound.PlayStream("vo_line.wav"), 1500);
    Pass();
    const std::vector<sonq::EmitterHandle> first = StreamEmitters();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(engine->IsPlaying(first[0]));

    EXPECT_EQ(sound.PlayStream("vo_other.wav"), 2000);
    Pass();
    EXPECT_FALSE(engine->IsPlaying(first[0])) << "cut at the next pass, without a fade";
    // The first stream's emitter may still be listed after it was cut, so the playing ones are
    // counted and not the handles.
    int playing = 0;
    for (const sonq::EmitterHandle& stream : StreamEmitters()) {
        playing += engine->IsPlaying(stream) ? 1 : 0;
    }
    EXPECT_EQ(playing, 1);

    sound.StopStream();
    EXPECT_FALSE(sound.IsStreamSlotTaken());
    // With the streams' gain at zero the call still returns 1500, so a caller can time itself by
    // the line, but it takes no slot. A file that does not exist gives 0.
    sound.SetGroupGain(CSoundManager::kStreamsMask, 0.0f, 0.0f);
    EXPECT_EQ(sound.PlayStream("vo_line.wav"), 1500);
    EXPECT_FALSE(sound.IsStreamSlotTaken());
    EXPECT_EQ(sound.PlayStream("missing.wav"), 0);

    // The voice file of a text name is the name after its first four characters, however long.
    sound.streams.clear();
    // 4 + 196 makes a name of 200 characters. "ABCD" has nothing after its fourth character and
    // "AB" does not even reach it, so both leave the bare extension.
    const std::string longName = "STR_" + std::string(196, 'v');
    sound.PlayVoiceStream("ABCD");
    sound.PlayVoiceStream("AB");
    sound.PlayVoiceStream(longName);
    EXPECT_EQ(sound.streams, (std::vector<std::string>{".wav", ".wav", std::string(196, 'v') + ".wav"}));
}

// A ".sqn" stream plays through the interactive-music decoder and its state follows requests naming its
// file; a request naming another file changes nothing.
TEST_F(SoundMusicTest, AnInteractiveMusicStreamChangesStateWhenItsFileIsNamed) {
    CSoundManager& sound = Start();
    sound.PlayStream("m_states.sqn");
    Pass(2);
    const std::vector<sonq::EmitterHandle> streams = StreamEmitters();
    ASSERT_EQ(streams.size(), 1u);
    ASSERT_TRUE(engine->IsPlaying(streams[0]));
    sonq::Emitter& emitter = *static_cast<sonq::Emitter*>(streams[0].GetObject());
    // The cast of the cursor below is unchecked and is only valid for this decoder type, so the
    // test has to end here if another decoder was chosen.
    ASSERT_EQ(emitter.decoderType, 4);
    const auto state = [&emitter] {
        return static_cast<sonq::DecoderNativeCursor*>(emitter.cursor)->SubDecoder()->CurrentState();
    };
    EXPECT_EQ(state(), 0);
    // The stream playing is m_states.sqn, so this request, though it names a state that exists,
    // must leave it at 0 even after a pass.
    sound.SetStreamMusicState("vo_line.wav", "combat");
    Pass();
    EXPECT_EQ(state(), 0);
    sound.SetStreamMusicState("m_states.sqn", "combat");
    Pass();
    EXPECT_EQ(state(), 1);
}

TEST_F(SoundMusicTest, CutsceneAndLevelEndsStopWhatTheyRecorded) {
    CSoundManager& sound = Start();
    // A skip with nothing recorded still cuts the voice line.
    sound.PlayStream("vo_line.wav");
    Pass();
    sound.BeginCutscene();
    sound.EndCutsceneSounds(true);
    Pass();
    // Relies on the engine still holding the stopped emitter after one pass; at(0) throws on an
    // empty list, which fails the test instead of reading past the end.
    EXPECT_FALSE(engine->IsPlaying(StreamEmitters().at(0)));

    // Effects started in the cut-scene are recorded, music is not; a natural end lets them play out.
    sound.BeginCutscene();
    int32_t shot = 5;
    const int64_t effect = sound.PlaySound(shot, 0, 0, false);
    int32_t theme = 4;
    sound.PlaySound(theme, -1, 0, false);
    EXPECT_EQ(sound.GetCutsceneSoundCount(), 1u);
    sound.EndCutsceneSounds(false);
    EXPECT_EQ(sound.GetCutsceneSoundCount(), 0u);
    EXPECT_FALSE(sound.IsInCutscene());
    Pass();
    EXPECT_TRUE(Playing(effect));

    // The level's end forgets both lists together; the next play is entry 0 with its own flag.
    int32_t loop = 6;
    sound.PlaySound(loop, -1, 0, false);
    // The two are the theme, started looping during the cut-scene, and this loop. The shot was
    // played without looping and is not in the list, although the cut-scene had recorded it.
    ASSERT_EQ(sound.GetActiveSoundCount(), 2u);
    sound.BeginCutscene();
    sound.PlaySound(shot, 0, 0, false);
    // Called in the middle of a cut-scene, so it has to end that as well as empty both records.
    sound.StopLevelSounds();
    EXPECT_EQ(sound.GetActiveSoundCount(), 0u);
    EXPECT_EQ(sound.GetCutsceneSoundCount(), 0u);
    EXPECT_FALSE(sound.IsInCutscene());
    sound.PlaySound(loop, -1, 0, false);
    ASSERT_EQ(sound.GetActiveSoundCount(), 1u);
    EXPECT_TRUE(sound.GetActiveResumeFlag(0));
}

TEST_F(SoundMusicTest, TheThemeRestartsOnlyOnceOneWasPlayed) {
    CSoundManager& sound = Start();
    EXPECT_EQ(sound.RestartThemeSound(), CSoundManager::kNoEmitter);
    int32_t theme = 4;
    // Played once, without looping, so that the loop seen on the restarted emitter comes from the
    // restart itself. StopAllSounds does not make the manager forget which theme it was.
    sound.PlaySound(theme, 0, 0, false);
    sound.StopAllSounds();
    const int64_t again = sound.RestartThemeSound();
    ASSERT_NE(again, CSoundManager::kNoEmitter);
    Pass();
    EXPECT_TRUE(Playing(again));
    EXPECT_TRUE(EmitterOf(again)->loopRequested) << "looping, whatever the first play was";
}

TEST_F(SoundMusicTest, PausedMusicResumesAtTheSettingsVolume) {
    struct Volumes : ISoundVolumes {
        float GetEffectsVolume() const override { return 1.0f; }
        float GetMusicVolume() const override { return 0.25f; }
    } volumes;
    // Set before Start, so the manager has the settings from its beginning.
    CSoundManager::SetVolumes(&volumes);
    CSoundManager& sound = Start();
    int32_t theme = 4;
    const int64_t music = sound.PlaySound(theme, -1, 0, false);
    int32_t loop = 6;
    const int64_t effect = sound.PlaySound(loop, -1, 0, false);
    Pass();
    sound.PauseMusic();
    Pass();
    EXPECT_FALSE(Playing(music));
    EXPECT_TRUE(Playing(effect));
    // Entries are in the order of play: 0 is the theme and 1 the looping effect. Pausing the music
    // clears the flag of the first only.
    EXPECT_FALSE(sound.GetActiveResumeFlag(0));
    EXPECT_TRUE(sound.GetActiveResumeFlag(1));

    sound.ResumeMusic();
    Pass();
    EXPECT_TRUE(Playing(music));
    EXPECT_TRUE(sound.GetActiveResumeFlag(0));
    EXPECT_FLOAT_EQ(engine->GetGroupGain(1), 0.25f);
    // The volumes object lives on this test's stack and the pointer to it is static, so it must be
    // cleared before returning. The checks above are EXPECTs, which do not leave the test early;
    // an ASSERT could skip this line.
    CSoundManager::SetVolumes(nullptr);
}

} // namespace
