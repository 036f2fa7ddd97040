// The manager's music: events played and stopped by name (the level's ambient music and the action layers),
// interactive-music states, the music group's pause and resume and the theme sound's restart.
#include "Sound/CSoundManager.h"

#include "sonq/src/SonqEngine.h"

namespace {

// The action music: starting it silences the level's ambient music and any earlier action layers; stopping
// it lets the level play its music again at once.
constexpr const char* kActionMusic = "env_m_action";
constexpr const char* kActionRiser = "env_m_riser";
constexpr const char* kActionStinger = "env_m_stinger";
constexpr int kActionFadeMs = 4000;
constexpr int kThemeFadeInMs = 4000;

} // namespace

bool CSoundManager::IsLevelMusic(const std::string& name) {
    return s_levelMusic != nullptr && name == s_levelMusic->GetMusicEventName();
}

int64_t CSoundManager::PlayMusic(const std::string& name, int32_t* memberId, int loop, int fadeInMs) {
    int32_t member = -1;
    int32_t& played = memberId != nullptr ? *memberId : member;
    played = -1;
    if (IsLevelMusic(name)) {
        s_levelMusic->SetMusicActive(m_musicOn != 0);
        if (m_musicOn == 0) {
            return kNoEmitter;
        }
    }
    if (name == kActionMusic) {
        const std::string levelMusic = s_levelMusic != nullptr ? s_levelMusic->GetMusicEventName() : std::string();
        StopMusic(levelMusic, kActionFadeMs);
        StopMusic(kActionMusic, kActionFadeMs);
        StopMusic(kActionRiser, kActionFadeMs);
        StopMusic(kActionStinger, kActionFadeMs);
        // Stopping the action music just set the level's flag again; the action music keeps it off.
        if (s_levelMusic != nullptr) {
            s_levelMusic->SetMusicActive(false);
        }
    }
    const int event = m_soundPack.FindEventByLabel(std::string_view(name));
    if (event < 0) {
        return kNoEmitter;
    }
    return PlayEvent(event, played, loop, fadeInMs);
}

void CSoundManager::StopMusic(const std::string& name, int fadeMs) {
    if (IsLevelMusic(name)) {
        s_levelMusic->SetMusicActive(false);
    }
    if (name == kActionMusic && s_levelMusic != nullptr) {
        s_levelMusic->SetMusicActive(true);
        s_levelMusic->SetMusicCountdown(0);
    }
    const int event = m_soundPack.FindEventByLabel(std::string_view(name));
    if (event < 0) {
        return;
    }
    // Taken out first, in order, so that the stops below see the list without them.
    std::vector<SEventPlay> stopping;
    std::erase_if(m_eventPlays, [&stopping, event](const SEventPlay& play) {
        if (play.eventId != event || play.soundId < 0) {
            return false;
        }
        stopping.push_back(play);
        return true;
    });
    for (const SEventPlay& play : stopping) {
        StopSound(play.soundId, play.emitter, fadeMs);
    }
}

void CSoundManager::SetMusicStateById(int32_t soundId, const std::string& state) {
    if (!IsLoadedSound(soundId)) {
        return;
    }
    for (const sonq::EmitterHandle& emitter : SourceEmitters(soundId)) {
        if (m_engine->IsPlaying(emitter)) {
            m_engine->SetInteractiveMusicState(emitter, state.c_str());
        }
    }
    for (const SActiveSound& active : m_activeSounds) {
        if (active.soundId == soundId) {
            m_engine->SetInteractiveMusicState(active.emitter, state.c_str());
        }
    }
}

void CSoundManager::SetMusicState(int32_t soundId, int64_t emitter, const std::string& state) {
    if (emitter == kNoEmitter) {
        SetMusicStateById(soundId, state);
        return;
    }
    SAddressed addressed;
    if (!IsSoundPlaying(soundId, emitter) || !Address(soundId, emitter, true, addressed)) {
        return;
    }
    for (const sonq::EmitterHandle& handle : addressed.Emitters()) {
        m_engine->SetInteractiveMusicState(handle, state.c_str());
    }
    for (const size_t entry : addressed.entries) {
        m_engine->SetInteractiveMusicState(m_activeSounds[entry].emitter, state.c_str());
    }
}

void CSoundManager::SetMusicStateByName(const std::string& label, const std::string& state) {
    SetMusicStateById(GetSoundId(label), state);
}

void CSoundManager::PauseMusic() {
    if (m_engine == nullptr) {
        return;
    }
    m_engine->PauseAllEmitters(kMusicMask, 0.0f);
    for (size_t entry = 0; entry < m_activeSounds.size(); ++entry) {
        if (GroupOf(m_activeSounds[entry].soundId) == kMusicGroup) {
            m_activeFlags[entry] &= static_cast<uint8_t>(~kResumeFlag);
        }
    }
}

void CSoundManager::ResumeMusic() {
    if (m_engine == nullptr) {
        return;
    }
    // The settings' music volume may have changed while the music was paused.
    if (s_volumes != nullptr) {
        SetGroupGain(kMusicMask, s_volumes->GetMusicVolume(), 0.0f);
    }
    if (m_soundOn != 0) {
        m_engine->ResumeAllEmitters(kMusicMask, 0.0f);
    }
    for (size_t entry = 0; entry < m_activeSounds.size(); ++entry) {
        if (GroupOf(m_activeSounds[entry].soundId) == kMusicGroup) {
            m_activeFlags[entry] |= kResumeFlag;
        }
    }
}

int64_t CSoundManager::RestartThemeSound() {
    return PlaySound(m_themeSoundId, 1, kThemeFadeInMs, false);
}
