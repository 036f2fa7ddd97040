#include "Sound/CSoundManager.h"

#include "Sound/CustomSonqFileSystem.h"

#include "platform/app/RunLoopClock.h"
#include "platform/audio/AudioOutput.h"
#include "sonq/src/DriverRemoteIO.h"
#include "sonq/src/SonqEngine.h"

CSoundManager* CSoundManager::s_instance = nullptr;

namespace {

// The audio engine's update passes come this often, on its own thread or, under virtual time, from the frames.
constexpr double kAudioPassSeconds = 0.033;

// Before the engine exists: its output is the platform's output unit, and under virtual time no thread of its
// own runs, so that the sound of a run is the same in every run.
sonq::SonqEngine* MakeAudioEngine() {
    // The engine reads every sound file from the game's packs: its file system goes in before the engine.
    InstallCustomSonqFileSystem();
    sonq::SetDriverFactory(&sonq::CreateHardwareDriver);
    if (platform::app::RunLoopClock::isVirtual()) {
        sonq::SonqEngine::SetUpdateThreadEnabled(false);
    }
    return sonq::GetSonqEngine();
}

} // namespace

CSoundManager::CSoundManager() : m_engine(MakeAudioEngine()) {
    s_instance = this;
}

void CSoundManager::RunAudioUntil(double now) {
    if (!platform::app::RunLoopClock::isVirtual() || m_engine == nullptr || !m_engine->IsInitialized()) {
        return;
    }
    if (m_nextAudioPass < 0.0) {
        m_nextAudioPass = now;
    }
    // Passes and buffers in the order of their times.
    while (m_nextAudioPass <= now) {
        platform::audio::RenderOutputUntil(m_nextAudioPass);
        sonq::SonqEngine::UpdateSourcesThreaded(m_engine);
        m_nextAudioPass += kAudioPassSeconds;
    }
    platform::audio::RenderOutputUntil(now);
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
