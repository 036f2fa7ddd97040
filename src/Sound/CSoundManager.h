#pragma once

#include <cstdint>
#include <string>

// The game's one entry to sound. So far the operations the application and its frame call: the
// sounds themselves, the audio engine and the sound pack come with the sound subsystem, so a sound
// name is known to nothing yet and nothing plays. Its constructor publishes it through Get();
// destroying it clears that pointer.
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
    // The game's time scale times the slow-motion factor; effects are re-pitched by it.
    virtual void SetPitchScale(float scale) { m_pitchScale = scale; }
    float GetPitchScale() const { return m_pitchScale; }
    virtual void PauseAllSounds() {}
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

    // While cleared, nothing new starts playing (the frame clears it around its extra simulation steps).
    bool IsPlayAllowed() const { return m_playAllowed != 0; }
    void SetPlayAllowed(bool allowed) { m_playAllowed = allowed ? 1 : 0; }

private:
    static CSoundManager* s_instance;

    uint8_t m_playAllowed = 1;
    float m_pitchScale = 1.0f;
    float m_masterGain = 1.0f;
    bool m_enabled = true;
};
