#include "Sound/CSoundManager.h"

#include "Sound/CustomSonqFileSystem.h"

#include "sonq/src/SonqEngine.h"

CSoundManager* CSoundManager::s_instance = nullptr;

CSoundManager::CSoundManager() {
    // The engine reads every sound file from the game's packs: its file system goes in before the engine.
    InstallCustomSonqFileSystem();
    m_engine = sonq::GetSonqEngine();
    s_instance = this;
}

CSoundManager::~CSoundManager() {
    sonq::DestroySonqEngine();
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CSoundManager::Suspend() {
    if (m_engine != nullptr) {
        m_engine->Suspend();
    }
}

void CSoundManager::Resume() {
    if (m_engine != nullptr) {
        m_engine->Resume();
    }
}

// Without a sound pack no name is known, so nothing plays.
int32_t CSoundManager::GetSoundId(const std::string& /*name*/) const {
    return -1;
}

int64_t CSoundManager::PlaySoundByName(const std::string& /*name*/, int /*loop*/, int /*fadeInMs*/) {
    return kNoEmitter;
}

bool CSoundManager::IsSoundNamePlaying(const std::string& /*name*/) const {
    return false;
}

CustomEmitterHandle CSoundManager::PlaySound3D(int32_t /*soundId*/, const vantor::core::vector3df& /*position*/,
                                               int /*loop*/, int /*flags*/) {
    return {};
}

void CSoundManager::PlaySound3DByName(const std::string& /*fileName*/, const vantor::core::vector3df& /*position*/,
                                      int /*flags*/) {}

void CSoundManager::BeginCutscene() {
    m_cutscene = true;
    m_cutsceneSounds.clear();
}

void CSoundManager::RecordCutsceneSound(int32_t soundId, const CustomEmitterHandle& emitter) {
    if (m_cutscene && soundId >= 0) {
        m_cutsceneSounds.push_back({soundId, emitter});
    }
}

void CSoundManager::EndCutscene(bool skipped) {
    m_cutscene = false;
    std::vector<SRecordedSound> recorded;
    recorded.swap(m_cutsceneSounds);
    if (!skipped) {
        return;
    }
    for (const SRecordedSound& sound : recorded) {
        StopSound(sound.soundId, sound.emitter, 0);
    }
    StopStreamGroups();
}

int32_t CSoundManager::PlayVoice(const std::string& key) {
    constexpr size_t kKeyPrefixLength = 4;
    if (key.size() <= kKeyPrefixLength) {
        return 0;
    }
    return PlayStream(key.substr(kKeyPrefixLength) + ".wav");
}
