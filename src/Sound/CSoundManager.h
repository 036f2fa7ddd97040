#pragma once

#include "vantor/core/vector3d.h"

namespace sonq {
class SonqEngine;
}

#include <cstdint>
#include <string>
#include <vector>

// The handle of one playing 3D emitter: a pair of words, both -1 for none.
struct CustomEmitterHandle {
    int32_t first = -1;
    int32_t second = -1;

    bool IsNone() const { return first == -1 && second == -1; }
};

// The game's one entry to sound. So far the operations the application and its frame call: the sounds
// themselves and the sound pack come with the sound subsystem, so a sound name is known to nothing yet and
// nothing plays. Its constructor installs the game's audio file system (over the packs), then obtains the
// audio engine and publishes the manager through Get(); destroying it destroys the engine (and with it
// that file system) and clears that pointer.
class CSoundManager {
public:
    // Emitter id of "no emitter".
    static constexpr int64_t kNoEmitter = -1;

    CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;
    virtual ~CSoundManager();

    static CSoundManager* Get() { return s_instance; }

    // The sound id of a name (without its extension); negative when unknown.
    virtual int32_t GetSoundId(const std::string& name) const;
    // Plays the named sound (loop -1: the record's own); the emitter id, or kNoEmitter.
    virtual int64_t PlaySoundByName(const std::string& name, int loop, int fadeInMs);
    virtual bool IsSoundNamePlaying(const std::string& name) const;
    // Streams a file (the level's music at load, a voice-over) and plays it; its duration in milliseconds, 0 or
    // less when it cannot be played. An empty name plays nothing. The streaming comes with the audio engine.
    virtual int32_t PlayStream(const std::string& /*fileName*/) { return 0; }
    // Streams the voice-over of a string key: the key without its first four characters (its "STR_") and ".wav";
    // the duration PlayStream gives, 0 for a key too short to name a file.
    int32_t PlayVoice(const std::string& key);
    // Starts a music track by name (loop -1: the track's own) with a fade-in.
    virtual void PlayMusic(const std::string& /*name*/, int /*loop*/, int /*fadeInMs*/) {}
    // Plays a sound id at a 3D position (loop -1: the record's own); the emitter's handle, or none.
    virtual CustomEmitterHandle PlaySound3D(int32_t soundId, const vantor::core::vector3df& position, int loop,
                                            int flags);
    // Plays the sound of a file name at a 3D position, without a handle.
    virtual void PlaySound3DByName(const std::string& fileName, const vantor::core::vector3df& position, int flags);
    // Moves a playing emitter.
    virtual void SetSoundPosition(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/,
                                  const vantor::core::vector3df& /*position*/) {}
    // Gives a playing emitter its velocity in units per second (for the Doppler shift).
    virtual void SetSoundVelocity(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/,
                                  const vantor::core::vector3df& /*velocity*/) {}
    // Stops a playing emitter over fadeMs.
    virtual void StopSound(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/, int /*fadeMs*/) {}
    // True while that emitter of the sound plays (not paused, not ended); nothing plays yet.
    virtual bool IsSoundPlaying(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/) const { return false; }
    // True while any emitter of the sound id plays.
    virtual bool IsSoundIdPlaying(int32_t /*soundId*/) const { return false; }
    // Pauses a playing emitter over fadeMs; ResumeSound lets it go on over fadeMs.
    virtual void PauseSound(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/, int /*fadeMs*/) {}
    virtual void ResumeSound(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/, int /*fadeMs*/) {}
    // Stops every emitter of the sound id over fadeMs.
    virtual void StopSoundAll(int32_t /*soundId*/, int /*fadeMs*/) {}
    // Plays a sound id without a position (loop -1: the record's own); the emitter's handle, or none.
    virtual CustomEmitterHandle PlaySound(int32_t /*soundId*/, int /*loop*/) { return {}; }
    // The same, fading in over fadeInMs; an unscaled sound keeps pitch 1 while slow motion re-pitches the others.
    // The id may come back resolved (a sound that picks one of its variants).
    virtual CustomEmitterHandle PlaySoundFaded(int32_t& soundId, int loop, int /*fadeInMs*/, bool /*unscaledPitch*/) {
        return PlaySound(soundId, loop);
    }
    // Stops a music track by name over fadeMs.
    virtual void StopMusic(const std::string& /*name*/, int /*fadeMs*/) {}
    // A named event to a playing emitter of an event sound ("ride", "idle", "stop"), the emitter's gain pair,
    // and the music state of an interactive loop (the breathing's kinds). They come with the audio engine.
    virtual void SendSoundEvent(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/, const char* /*event*/) {}
    virtual void SetEmitterGains(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/, float /*first*/,
                                 float /*second*/) {}
    virtual void SetMusicStateById(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/,
                                   const std::string& /*state*/) {}
    // Places the 3D listener (the game camera does, every frame).
    virtual void SetListener(const vantor::core::vector3df& position, const vantor::core::vector3df& forward,
                             const vantor::core::vector3df& up) {
        m_listenerPosition = position;
        m_listenerForward = forward;
        m_listenerUp = up;
    }
    const vantor::core::vector3df& GetListenerPosition() const { return m_listenerPosition; }
    const vantor::core::vector3df& GetListenerForward() const { return m_listenerForward; }
    const vantor::core::vector3df& GetListenerUp() const { return m_listenerUp; }
    // The game's time scale times the slow-motion factor; effects are re-pitched by it.
    virtual void SetPitchScale(float scale) { m_pitchScale = scale; }
    float GetPitchScale() const { return m_pitchScale; }
    // The audio engine's counted suspension, as the application pauses and becomes active again.
    virtual void Suspend();
    virtual void Resume();
    sonq::SonqEngine* GetEngine() const { return m_engine; }
    // Under virtual time, at the end of each frame: the audio engine's update passes due by now (run-loop clock
    // seconds), every 33 ms, and the output buffers that start by then, in the order of their times. Nothing
    // in real time, where the engine's thread and the output's own thread do it.
    void RunAudioUntil(double now);
    virtual void PauseAllSounds() {}
    // Pauses the game-play sound categories (2, 3, 6 and 7) while a full-screen minigame runs; the categories
    // come with the sound packs.
    virtual void PauseGameplaySounds() {}
    virtual void ResumeAllSounds() {}
    virtual void StopAllSounds() {}

    // Gain of a sound group (2 music, 48 and 204 effects) and of everything, reached over fadeMs.
    // The groups come with the sound packs.
    virtual void SetGroupGain(int /*group*/, float /*gain*/, int /*fadeMs*/) {}
    virtual void SetMasterGain(float gain, int /*fadeMs*/) { m_masterGain = gain; }
    float GetMasterGain() const { return m_masterGain; }
    // Sound on or off.
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // The length of a sound id's sample in ms; 0 when unknown (the samples come with the audio engine).
    virtual int32_t GetSoundLengthMs(int32_t /*soundId*/) const { return 0; }
    // The file name of a sound id; empty when unknown.
    virtual std::string GetSoundFileName(int32_t /*soundId*/) const { return {}; }
    // The last sound started in the ambience group (18); the checkpoint keeps it.
    int32_t GetAmbienceId() const { return m_ambienceId; }
    void SetAmbienceId(int32_t soundId) { m_ambienceId = soundId; }
    // The reverb preset by name, reached over the ramp time in whole seconds (the presets come with the
    // audio engine).
    virtual void SetReverbPreset(const std::string& name, int32_t rampSeconds = kDefaultReverbRamp) {
        m_reverbPreset = name;
        m_reverbRamp = rampSeconds;
    }
    const std::string& GetReverbPreset() const { return m_reverbPreset; }
    int32_t GetReverbRamp() const { return m_reverbRamp; }
    static constexpr int32_t kDefaultReverbRamp = 1;

    // Cut-scene mode: while it is on, the sounds started are recorded (an implementation that starts a sound
    // calls RecordCutsceneSound). Ending it after a skip stops every recorded sound and the stream groups;
    // after a natural end they play out.
    void BeginCutscene();
    void EndCutscene(bool skipped);
    bool IsInCutscene() const { return m_cutscene; }
    void RecordCutsceneSound(int32_t soundId, const CustomEmitterHandle& emitter);
    size_t GetCutsceneSoundCount() const { return m_cutsceneSounds.size(); }
    // Stops every emitter of the stream groups (mask 0x30); the groups come with the sound packs.
    virtual void StopStreamGroups() {}

    // While cleared, nothing new starts playing (the frame clears it around its extra simulation steps).
    bool IsPlayAllowed() const { return m_playAllowed != 0; }
    void SetPlayAllowed(bool allowed) { m_playAllowed = allowed ? 1 : 0; }

private:
    static CSoundManager* s_instance;

    sonq::SonqEngine* m_engine = nullptr;
    double m_nextAudioPass = -1.0; // the next audio pass under virtual time; negative before the first
    vantor::core::vector3df m_listenerPosition;
    vantor::core::vector3df m_listenerForward{0.0f, 1.0f, 0.0f};
    vantor::core::vector3df m_listenerUp{0.0f, 0.0f, 1.0f};
    uint8_t m_playAllowed = 1;
    float m_pitchScale = 1.0f;
    float m_masterGain = 1.0f;
    bool m_enabled = true;
    int32_t m_ambienceId = -1;
    std::string m_reverbPreset;
    int32_t m_reverbRamp = kDefaultReverbRamp;
    struct SRecordedSound {
        int32_t soundId;
        CustomEmitterHandle emitter;
    };
    bool m_cutscene = false;
    std::vector<SRecordedSound> m_cutsceneSounds;
};
