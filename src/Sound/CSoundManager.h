#pragma once

#include "Sound/ILevelMusic.h"

#include "sonq/src/Handle.h"
#include "sonq/src/Mutex.h"
#include "sonq/src/SoundPack.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sonq {
class HQReverb;
class SonqEngine;
}
namespace vantor::scene {
class ISceneNode;
}

// The game's handle on one engine emitter: the type the manager's lists keep. It is an engine emitter handle
// and adds nothing; callers hold the emitter's 64-bit id (kNoEmitter for none) instead.
class CustomEmitterHandle : public sonq::EmitterHandle {
public:
    CustomEmitterHandle() = default;
    explicit CustomEmitterHandle(const sonq::EmitterHandle& emitter) : sonq::EmitterHandle(emitter) {}
    ~CustomEmitterHandle() override = default;
};

// What the manager needs of the player's settings, which sit above it: the volumes sound is switched back
// on with. The settings install it.
class ISoundVolumes {
public:
    virtual ~ISoundVolumes() = default;
    virtual float GetEffectsVolume() const = 0;
    virtual float GetMusicVolume() const = 0;
};

// The game's one entry to sound. Sounds are named by their label or by a sound id: the index of a sound of
// the pack ("VESK3_SONQ_SDD.xml", in "sounds_hi.bka" and its parts), or an event of the pack with 0x8000
// set. The manager makes one data source per sound on first use, plays sounds through engine emitters,
// applies the player's switches (all sound, effects, music, streams) and the device's sound limits, keeps
// the looping and held emitters that muting must find again, re-pitches effects for slow motion and makes
// emitters follow scene nodes. Used from the game thread; the engine's state notifications arrive on its
// update thread and touch only the lists under the mutex.
class CSoundManager {
public:
    // Emitter id of "no emitter"; given to a sound-addressed operation, it means every emitter of the sound.
    static constexpr int64_t kNoEmitter = -1;
    static constexpr int32_t kEventBit = 0x8000;
    // Group masks: music (group 1), effects (2, 3, 6, 7), streams and voice (4, 5), all but music, all.
    static constexpr int32_t kMusicMask = 0x2;
    static constexpr int32_t kEffectsMask = 0xCC;
    static constexpr int32_t kStreamsMask = 0x30;
    static constexpr int32_t kAllButMusicMask = -3;
    static constexpr int32_t kAllMask = -1;
    static constexpr int32_t kMusicGroup = 1;
    static constexpr int32_t kThemeBank = 18;
    static constexpr int32_t kDefaultReverbRamp = 1;

    CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;
    virtual ~CSoundManager();

    static CSoundManager* Get() { return s_instance; }
    static void SetVolumes(const ISoundVolumes* volumes) { s_volumes = volumes; }
    static void SetLevelMusic(ILevelMusic* levelMusic) { s_levelMusic = levelMusic; }
    static ILevelMusic* GetLevelMusic() { return s_levelMusic; }

    // Once the engine runs: the sound archives, the pack's description, its priority banks and the 3-D
    // mode of the device.
    void Init();
    // The audio engine's counted suspension, as the application pauses and becomes active again.
    virtual void Suspend();
    virtual void Resume();
    sonq::SonqEngine* GetEngine() const { return m_engine; }
    // Under virtual time, at the end of each frame: the audio engine's update passes due by now (run-loop clock
    // seconds), every 33 ms, and the output buffers that start by then, in the order of their times. Nothing
    // in real time, where the engine's thread and the output's own thread do it.
    void RunAudioUntil(double now);
    // Once per frame: attached emitters follow their nodes, finished event plays are forgotten.
    virtual void Update();

    // The sound id of a name (its extension dropped, case ignored); negative when unknown.
    virtual int32_t GetSoundId(const std::string& name) const;
    virtual std::string GetSoundFileName(int32_t soundId) const;
    // The sound's data source, made on first use (read whole into memory when the sound asks or forceRam).
    const sonq::DataHandle* LoadSound(int32_t soundId, bool forceRam);
    // Milliseconds; 0 when unknown.
    virtual int32_t GetSoundDuration(int32_t soundId);
    int32_t GetSoundCount() const { return m_soundCount; }

    // Plays a sound (loop -1: the record's own) fading in over fadeInMs; the emitter id, or none. An event id
    // in soundId is replaced by the member played. A pitch-exempt effect keeps pitch 1 in slow motion.
    virtual int64_t PlaySound(int32_t& soundId, int loop, int fadeInMs, bool pitchExempt);
    // The same without fade or exemption.
    virtual int64_t PlaySound(int32_t soundId, int loop) {
        int32_t id = soundId;
        return PlaySound(id, loop, 0, false);
    }
    virtual int64_t PlaySoundByName(const std::string& name, int loop, int fadeInMs);
    // Plays a sound at a place by its group's 3-D mode (loop -1: the record's own).
    virtual int64_t PlaySound3D(int32_t soundId, const vantor::core::vector3df& position, int loop, int fadeInMs) {
        return PlaySound3D(soundId, position, loop, fadeInMs, nullptr);
    }
    // The same; with a node, the emitter follows the node until it ends.
    int64_t PlaySound3D(int32_t soundId, const vantor::core::vector3df& position, int loop, int fadeInMs,
                        vantor::scene::ISceneNode* node);
    // The sound of a name at a place, without a handle.
    virtual void PlaySound3DByName(const std::string& name, const vantor::core::vector3df& position, int loop,
                                   int fadeInMs = 0);

    // Sound-addressed operations: the one emitter given, or with no emitter every emitter of the sound.
    virtual bool IsSoundPlaying(int32_t soundId, int64_t emitter) const;
    virtual bool IsSoundIdPlaying(int32_t soundId) const { return IsSoundPlaying(soundId, kNoEmitter); }
    virtual bool IsSoundNamePlaying(const std::string& name) const { return IsSoundIdPlaying(GetSoundId(name)); }
    virtual void StopSound(int32_t soundId, int64_t emitter, int fadeMs);
    virtual void StopSoundAll(int32_t soundId, int fadeMs);
    virtual void PauseSound(int32_t soundId, int64_t emitter, int fadeMs);
    virtual void ResumeSound(int32_t soundId, int64_t emitter, float fadeSeconds);
    virtual void SetSoundGain(int32_t soundId, int64_t emitter, float gain, float fadeSeconds);
    virtual void SetSoundPitch(int32_t soundId, int64_t emitter, float pitch);
    virtual void SetSoundPosition(int32_t soundId, int64_t emitter, const vantor::core::vector3df& position);
    virtual void SetSoundVelocity(int32_t soundId, int64_t emitter, const vantor::core::vector3df& velocity);
    // The interactive-music state of a sound's emitters ("ride", "idle", "stop", the breathing's kinds): with
    // no emitter as SetMusicStateById, else only that emitter while it plays.
    virtual void SetMusicState(int32_t soundId, int64_t emitter, const std::string& state);
    // Every playing emitter of the sound and its recorded entries, playing or not.
    virtual void SetMusicStateById(int32_t soundId, const std::string& state);
    // The same for a sound label (not an event).
    void SetMusicStateByName(const std::string& label, const std::string& state);

    // Music by event name: a member of the pack's event is chosen and played (loop -1: the sound's own), and
    // the play is recorded so that StopMusic finds it again. The level's music and the action layers
    // ("env_m_action" and its riser and stinger) switch the level's ambient music off and on. The member
    // played goes to memberId when given.
    int64_t PlayMusic(const std::string& name, int32_t* memberId, int loop, int fadeInMs);
    virtual void PlayMusic(const std::string& name, int loop, int fadeInMs) {
        PlayMusic(name, nullptr, loop, fadeInMs);
    }
    // Stops the recorded plays of a music event.
    virtual void StopMusic(const std::string& name, int fadeMs);
    void PauseMusic();
    // The player's music volume again, then the music group plays on.
    void ResumeMusic();
    // The sound of the theme bank started last, again, looping, fading in over four seconds.
    virtual int64_t RestartThemeSound();

    // The one stream slot: a file played straight from the packs in the voice group (voice-over, dialogue,
    // announcements, the level's music stream). A new stream cuts the one playing. Returns the file's duration in
    // whole milliseconds (0 when it cannot be opened), also when streams are off and nothing plays; subtitles
    // and scripts time the line by it.
    virtual int32_t PlayStream(const std::string& fileName);
    // The voice file of a text name: the name without its first four characters, with ".wav".
    int32_t PlayVoiceStream(const std::string& textName);
    // The dialogue screens' name for PlayVoiceStream.
    int32_t PlayVoice(const std::string& textName) { return PlayVoiceStream(textName); }
    void StopStream();
    bool IsStreamSlotTaken() const { return m_streamSlot.dataSource != nullptr; }

    // Places the 3D listener (the game camera does, every frame).
    virtual void SetListener(const vantor::core::vector3df& position, const vantor::core::vector3df& forward,
                             const vantor::core::vector3df& up);
    const vantor::core::vector3df& GetListenerPosition() const { return m_listenerPosition; }
    const vantor::core::vector3df& GetListenerForward() const { return m_listenerForward; }
    const vantor::core::vector3df& GetListenerUp() const { return m_listenerUp; }

    // The game's time scale times the slow-motion factor; effects but the exempt ones are re-pitched by it.
    virtual void SetPitchScale(float scale);
    float GetPitchScale() const { return m_pitchScale; }

    virtual void PauseAllSounds();
    virtual void ResumeAllSounds();
    virtual void PauseAllButMusic();
    virtual void ResumeAllButMusic();
    // The game-play effects pause while a full-screen minigame runs.
    virtual void PauseEffects();
    void StopEffects();
    virtual void StopMusicGroup();
    // Stops every emitter of the stream groups.
    virtual void StopStreamGroups();
    virtual void StopAllSounds();
    // The level's end: every recorded looping or held sound, the cut-scene's sounds and the stream groups stop,
    // and the records are forgotten.
    void StopLevelSounds();
    // Mutes (or unmutes) the groups of the mask; music mutes are counted.
    void MuteGroups(bool mute, int32_t groupMask);
    void ClearAttachedEmitters();

    // Gain of the groups of a mask and of everything, reached over fadeSeconds; they switch music, effects,
    // streams and all sound on and off.
    virtual void SetGroupGain(int32_t groupMask, float gain, float fadeSeconds);
    float GetGroupGain(int32_t group) const;
    virtual void SetMasterGain(float gain, float fadeSeconds);
    float GetMasterGain() const;
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_soundOn != 0; }
    bool IsEffectsOn() const { return m_effectsOn != 0; }
    bool IsMusicOn() const { return m_musicOn != 0; }

    // The sound of the theme bank started last; the checkpoint keeps it.
    int32_t GetThemeSoundId() const { return m_themeSoundId; }
    void SetThemeSoundId(int32_t soundId) { m_themeSoundId = soundId; }
    // The reverb preset by name, reached over the ramp time in whole seconds; the name is kept (the checkpoint
    // stores it) even on a device without the reverb.
    virtual void SetReverbPreset(const std::string& name, int32_t rampSeconds = kDefaultReverbRamp);
    const std::string& GetReverbPreset() const { return m_reverbPreset; }
    int32_t GetReverbRamp() const { return m_reverbRamp; }
    // The reverb of the first auxiliary bus; null on a device without it.
    sonq::HQReverb* GetReverb() { return m_reverb.get(); }

    // While a cut-scene runs, the sounds it starts (but music and held sounds) are recorded: a skip stops them
    // and the stream groups; after a natural end they play out.
    void BeginCutscene() { m_cutsceneRecording = 1; }
    void EndCutsceneSounds(bool stop);
    bool IsInCutscene() const { return m_cutsceneRecording != 0; }
    // Records a sound a cut-scene started (nothing outside cut-scenes).
    void RecordCutsceneSound(int32_t soundId, int64_t emitter);
    size_t GetCutsceneSoundCount() const { return m_cutsceneSounds.size(); }

    // While cleared, nothing new starts playing (the frame clears it around its extra simulation steps).
    bool IsPlayAllowed() const { return m_playAllowed != 0; }
    void SetPlayAllowed(bool allowed) { m_playAllowed = allowed ? 1 : 0; }

    // Read by tests.
    int32_t GetMaxHandles() const { return m_maxHandles; }
    size_t GetActiveSoundCount() const { return m_activeSounds.size(); }
    size_t GetEventPlayCount() const { return m_eventPlays.size(); }
    bool GetActiveResumeFlag(size_t entry) const { return (m_activeFlags[entry] & kResumeFlag) != 0; }
    int32_t GetMutedGroups() const { return m_mutedGroups; }
    int8_t GetMusicMuteCount() const { return m_musicMuteCount; }
    size_t GetAttachedCount();

    // The engine's notification for pitch-exempt and attached emitters.
    static void EmitterStateCallback(const sonq::EmitterHandle* emitter, void* callerData, int32_t code);

private:
    static constexpr uint8_t kResumeFlag = 1;
    // The low-sound limit of a bank, or -1 when the bank keeps its own.
    static int32_t LowSoundLimit(int32_t bank);

    struct SActiveSound {
        int32_t soundId;
        CustomEmitterHandle emitter;
    };
    struct SAttachedEmitter {
        CustomEmitterHandle emitter;
        vantor::scene::ISceneNode* node; // one counted reference
        bool finished;
    };
    struct SEventPlay {
        int32_t eventId;
        int32_t soundId;
        int64_t emitter;
    };
    struct SRecordedSound {
        int32_t soundId;
        int64_t emitter;
    };
    // The stream slot; free while it holds no data source. A finished stream keeps its source until the next
    // stream or StopStream.
    struct SStreamSlot {
        std::unique_ptr<sonq::DataHandle> dataSource;
        sonq::EmitterHandle emitter;
        uint32_t startTime = 0; // engine milliseconds when a free slot was taken
    };
    // What a play needs of the sound, read once the filters let it through.
    struct SPlayInfo {
        const char* fileName = nullptr;
        int format = -1;
        int group = 0;
        int bank = 0;
        int loadingFlags = 0;
    };

    bool IsSoundIndex(int32_t soundId) const { return soundId >= 0 && soundId < m_soundCount; }
    bool GroupInMask(int32_t group, int32_t mask) const;
    int32_t GroupOf(int32_t soundId) const;
    // The sound level and low-sound limits; false refuses the play.
    bool PassesFilters(int32_t soundId, SPlayInfo& info) const;
    // A ready data source of the sound with its bank set, or null.
    const sonq::DataHandle* ReadySource(int32_t soundId, int32_t bank);
    void MakeNonPositional(const sonq::EmitterHandle& emitter);
    void PlaceInListenerFrame(const sonq::EmitterHandle& emitter);
    // Starts (or holds) a new emitter and records it when it loops or is held.
    int64_t StartAndRecord(int32_t soundId, const sonq::EmitterHandle& emitter, int32_t group, bool loop, float fade,
                           bool held);
    // Plays the member of an event chosen now (into member, -1 when none) and records the play for stops by name.
    int64_t PlayEvent(int32_t event, int32_t& member, int loop, int fadeInMs);
    void RecordActive(int32_t soundId, const sonq::EmitterHandle& emitter, int32_t group);
    void OnEmitterFinished(const sonq::EmitterHandle& emitter);

    // The emitters of a sound-addressed operation: that one, or all of the sound's data source, and the
    // matching active entries (their indices). The one emitter is held in place: a sound that follows its object
    // is moved every frame, and a frame takes nothing from the heap.
    struct SAddressed {
        sonq::EmitterHandle one;
        bool single = false;
        std::vector<sonq::EmitterHandle> all;
        std::vector<size_t> entries;

        std::span<const sonq::EmitterHandle> Emitters() const {
            return single ? std::span<const sonq::EmitterHandle>(&one, 1) : std::span<const sonq::EmitterHandle>(all);
        }
    };
    // A sound of the pack whose data source was made (nothing of a sound never played can be playing).
    bool IsLoadedSound(int32_t soundId) const;
    bool Address(int32_t soundId, int64_t emitter, bool withEntries, SAddressed& out) const;
    std::vector<sonq::EmitterHandle> SourceEmitters(int32_t soundId) const;
    static sonq::EmitterHandle HandleOf(int64_t emitter);
    void RemoveActive(size_t entry);
    void StopCutsceneSounds();
    SStreamSlot& AcquireStreamSlot();
    // Whether a name is the running level's music event (compared with case).
    static bool IsLevelMusic(const std::string& name);

    static CSoundManager* s_instance;
    static const ISoundVolumes* s_volumes;
    static ILevelMusic* s_levelMusic;

    sonq::Mutex m_mutex; // guards m_attachedEmitters and m_pitchExempt
    sonq::SoundPack m_soundPack;
    sonq::SonqEngine* m_engine = nullptr;
    std::vector<std::unique_ptr<sonq::DataHandle>> m_dataSources;
    int32_t m_soundCount = 0;
    uint8_t m_soundOn = 1;
    uint8_t m_effectsOn = 1;
    uint8_t m_musicOn = 1;
    uint8_t m_streamsOn = 1;
    uint8_t m_playAllowed = 1;
    vantor::core::vector3df m_listenerPosition;
    vantor::core::vector3df m_listenerForward{0.0f, 1.0f, 0.0f};
    vantor::core::vector3df m_listenerUp{0.0f, 0.0f, 1.0f};
    int32_t m_maxHandles = 128;
    uint8_t m_cutsceneRecording = 0;
    std::vector<SRecordedSound> m_cutsceneSounds;
    uint8_t m_muteActive = 0;
    int8_t m_musicMuteCount = 0;
    int32_t m_mutedGroups = 0;
    std::vector<SActiveSound> m_activeSounds;
    std::vector<uint8_t> m_activeFlags; // one per active sound, in the same order
    std::vector<SEventPlay> m_eventPlays;
    float m_pitchScale = 1.0f;
    std::vector<CustomEmitterHandle> m_pitchExempt;
    SStreamSlot m_streamSlot;
    int32_t m_themeSoundId = -1;
    std::vector<SAttachedEmitter> m_attachedEmitters;
    std::unique_ptr<sonq::HQReverb> m_reverb; // on the first auxiliary bus, outlives the engine
    std::string m_reverbPreset;
    int32_t m_reverbRamp = kDefaultReverbRamp;
    double m_nextAudioPass = -1.0; // the next audio pass under virtual time; negative before the first
};
