/*
 * Owns the audio engine and the loaded sound sources, and keeps track of emitters that need care
 * after they start. The constructor makes the engine; Init then opens the archives, reads the
 * sound pack and makes one empty source slot per sound, which LoadSound fills on first use.
 * Attached emitters follow scene nodes: the engine's stop callback only marks them finished, and
 * Update releases them. The lists shared with that callback are guarded by m_mutex. Sounds
 * recorded during a cutscene can be stopped together at its end.
 */
#include "Sound/CSoundManager.h"

#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"
#include "Sound/CustomSonqFileSystem.h"

#include "platform/app/RunLoopClock.h"
#include "platform/audio/AudioOutput.h"
#include "sonq/src/DriverRemoteIO.h"
#include "sonq/src/FileSystem.h"
#include "sonq/src/HQReverb.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/SonqEngine.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdio>

CSoundManager* CSoundManager::s_instance = nullptr;
const ISoundVolumes* CSoundManager::s_volumes = nullptr;
ILevelMusic* CSoundManager::s_levelMusic = nullptr;

namespace {

// The audio engine's update passes come this often, on its own thread or, under virtual time, from the frames.
constexpr double kAudioPassSeconds = 0.033;
// Emitter handles fetched per listing before the device is classified, and after.
constexpr int32_t kFewHandles = 7;
constexpr int32_t kManyHandles = 128;
// The code of a notification telling that an emitter stopped.
constexpr int32_t kEmitterStoppedCode = 4;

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

CSoundManager::CSoundManager() {
    s_instance = this;
    m_engine = MakeAudioEngine();
    if (m_engine != nullptr) {
        // The user's own music silences the game's.
        m_engine->SetiPodDuckingGroups(kMusicMask);
    }
    m_maxHandles = IsDeviceReady() ? kManyHandles : kFewHandles;
}

CSoundManager::~CSoundManager() {
    StopStream();
    // The slots stay, empty: the stops below find no source and leave the emitters to the engine's end.
    for (std::unique_ptr<sonq::DataHandle>& source : m_dataSources) {
        source.reset();
    }
    if (m_engine != nullptr) {
        for (const SActiveSound& active : m_activeSounds) {
            m_engine->Stop(active.emitter, 0.0f);
        }
    }
    m_activeSounds.clear();
    m_activeFlags.clear();
    for (const SRecordedSound& recorded : m_cutsceneSounds) {
        StopSound(recorded.soundId, recorded.emitter, 0);
    }
    m_cutsceneSounds.clear();
    // The engine ends before s_instance and the lists are cleared, so a stop reported while it
    // shuts down still finds a live manager.
    sonq::DestroySonqEngine();
    m_engine = nullptr;
    if (s_instance == this) {
        s_instance = nullptr;
    }
    // This takes m_mutex itself, so it runs before the lock below.
    ClearAttachedEmitters();
    sonq::MutexLock lock(m_mutex);
    m_pitchExempt.clear();
    m_eventPlays.clear();
}

void CSoundManager::Init() {
    if (sonq::FileSystem* files = sonq::GetFileSystem()) {
        // The parts are only looked for when the main archive is there.
        if (files->SetArchive("sounds_hi.bka", true, true, false) == 0) {
            // Parts are numbered from 1 without gaps: the first one that cannot be added ends the
            // search, and later numbers are not tried.
            for (int part = 1;; ++part) {
                char name[32];
                std::snprintf(name, sizeof(name), "sounds_hi_p%d%s", part, ".bka");
                if (files->AddArchive(name, true, true, false) != 0) {
                    break;
                }
            }
        }
    }
    m_soundPack.Load("VESK3_SONQ_SDD.xml");
    m_soundCount = m_soundPack.GetSoundCount();
    // A slot's index is its sound id. Clearing first frees earlier sources, so pointers that
    // LoadSound gave out before a second Init become invalid.
    m_dataSources.clear();
    m_dataSources.resize(static_cast<size_t>(m_soundCount));
    // The pack and the slots are ready even without an engine, so looking up labels and file names
    // still works.
    if (m_engine == nullptr) {
        return;
    }
    const DeviceOptions* device = DeviceOptions::GetInstance();
    const bool lowSounds = device != nullptr && device->lowSounds;
    // Bank 0 keeps the engine's own settings.
    for (int bank = 1; bank < m_soundPack.GetBankCount(); ++bank) {
        int threshold = 0;
        int maxPlaybacks = 0;
        int behaviour = 0;
        if (!m_soundPack.GetBankInfo(bank, &threshold, &maxPlaybacks, &behaviour)) {
            continue;
        }
        // Zero is a real limit here: bank 15 gets 0 playbacks, while a bank with -1 keeps the
        // pack's number.
        if (lowSounds && LowSoundLimit(bank) >= 0) {
            maxPlaybacks = LowSoundLimit(bank);
        }
        m_engine->SetPriorityBank(bank, threshold, maxPlaybacks, behaviour);
    }
    if (device != nullptr && device->enhanced3DSounds) {
        m_engine->Set3DGeneralParameteri(3, 1);
    }
    if (device != nullptr && device->reverb) {
        // Wholly wet on the first auxiliary bus: the reverb's own dry level passes the sources through.
        auto reverb = std::make_unique<sonq::HQReverb>();
        reverb->LoadBank("vesk3_reverbs.fxb");
        m_reverbPreset = "VESK3_MediumLargeMetalRo";
        reverb->SetPreset(m_reverbPreset.c_str(), 0.0f);
        const sonq::MinibusEffects effects{reverb.get(), nullptr, 0.0f, 1.0f, 0.0f, 0.0f};
        m_engine->SetDSPGeneralParameter(&effects);
        // The engine was given a plain pointer; m_reverb keeps the object alive, and the move does
        // not change its address.
        m_reverb = std::move(reverb);
    }
}

// The name and the ramp are remembered even when the device has no reverb.
void CSoundManager::SetReverbPreset(const std::string& name, int32_t rampSeconds) {
    if (m_reverb != nullptr) {
        m_reverb->SetPreset(name.c_str(), static_cast<float>(rampSeconds));
    }
    m_reverbPreset = name;
    m_reverbRamp = rampSeconds;
}

// The playback limit of a priority bank on devices with low sounds; -1 for a bank without a
// special limit.
int32_t CSoundManager::LowSoundLimit(int32_t bank) {
    switch (bank) {
    case 1:
        return 8;
    case 2:
    case 3:
    case 18:
        return 4;
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
        return 2;
    case 15:
    case 16:
        return 0;
    default:
        return -1;
    }
}

void CSoundManager::RunAudioUntil(double now) {
    if (!platform::app::RunLoopClock::isVirtual() || m_engine == nullptr || !m_engine->IsInitialized()) {
        return;
    }
    // A negative time means that no pass has run yet; the first call starts the schedule at now
    // instead of catching up from zero.
    if (m_nextAudioPass < 0.0) {
        m_nextAudioPass = now;
    }
    // Passes and buffers in the order of their times.
    while (m_nextAudioPass <= now) {
        // The output is rendered up to the pass before the sources are updated, so a pass affects
        // only the sound after its own time.
        platform::audio::RenderOutputUntil(m_nextAudioPass);
        sonq::SonqEngine::UpdateSourcesThreaded(m_engine);
        sonq::SonqEngine::PumpMusicController();
        m_nextAudioPass += kAudioPassSeconds;
    }
    platform::audio::RenderOutputUntil(now);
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

int32_t CSoundManager::GetSoundId(const std::string& name) const {
    // Only the last extension goes: "a.b.wav" is the label "a.b".
    const size_t dot = name.rfind('.');
    // A name without a dot gives npos, and substr then keeps all of it.
    const std::string_view label = std::string_view(name).substr(0, dot);
    const int sound = m_soundPack.FindSoundByLabel(label);
    if (sound >= 0) {
        return sound;
    }
    const int event = m_soundPack.FindEventByLabel(label);
    // A sound wins over an event of the same label. An event's index carries kEventBit to tell it
    // from a sound's; a failed search stays negative, without the bit.
    return event >= 0 ? (event | kEventBit) : event;
}

std::string CSoundManager::GetSoundFileName(int32_t soundId) const {
    const char* fileName = nullptr;
    int format = 0;
    int group = 0;
    int bank = 0;
    int flags = 0;
    if (!IsSoundIndex(soundId) ||
        !m_soundPack.GetSoundLoadInfo(soundId, &fileName, &format, &group, &bank, &flags) || fileName == nullptr) {
        return {};
    }
    return fileName;
}

// Gives the sound's source, loading it at most once per slot. The slot owns it, so callers must
// not delete it. Null means an index out of range, no engine or no file name in the pack.
const sonq::DataHandle* CSoundManager::LoadSound(int32_t soundId, bool forceRam) {
    if (!IsSoundIndex(soundId) || m_engine == nullptr) {
        return nullptr;
    }
    std::unique_ptr<sonq::DataHandle>& slot = m_dataSources[static_cast<size_t>(soundId)];
    // forceRam counts only for the first load: a source already made for streaming from its file
    // is returned as it is.
    if (slot != nullptr) {
        return slot.get();
    }
    const char* fileName = nullptr;
    int format = 0;
    int group = 0;
    int bank = 0;
    int flags = 0;
    if (!m_soundPack.GetSoundLoadInfo(soundId, &fileName, &format, &group, &bank, &flags) || fileName == nullptr) {
        return nullptr;
    }
    constexpr int kLoadToRam = 1;
    if ((flags & kLoadToRam) != 0 || forceRam) {
        slot = std::make_unique<sonq::DataHandle>(m_engine->LoadDataSourceFromFileToRAM(fileName, format, group));
    } else {
        slot = std::make_unique<sonq::DataHandle>(m_engine->LoadDataSourceFromFile(fileName, format, group));
    }
    return slot.get();
}

int32_t CSoundManager::GetSoundDuration(int32_t soundId) {
    const sonq::DataHandle* source = LoadSound(soundId, false);
    // Seconds become whole milliseconds, 1.5 giving 1500. A source that is not null implies an
    // engine, so m_engine needs no check of its own.
    return source != nullptr ? static_cast<int32_t>(m_engine->GetDuration(*source) * 1000.0f) : 0;
}

void CSoundManager::SetListener(const vantor::core::vector3df& position, const vantor::core::vector3df& forward,
                                const vantor::core::vector3df& up) {
    m_listenerPosition = position;
    m_listenerForward = forward;
    m_listenerUp = up;
    if (m_engine != nullptr) {
        m_engine->Set3DListenerPosition(position.X, position.Y, position.Z);
        m_engine->Set3DListenerOrientation(forward.X, forward.Y, forward.Z, up.X, up.Y, up.Z);
    }
}

// Moves live attached emitters to their nodes and lets go of the finished ones, under the lock
// because OnEmitterFinished may mark entries from the engine's side.
void CSoundManager::Update() {
    sonq::MutexLock lock(m_mutex);
    for (size_t entry = 0; entry < m_attachedEmitters.size();) {
        SAttachedEmitter& attached = m_attachedEmitters[entry];
        if (!attached.finished) {
            const vantor::core::vector3df at = attached.node->getAbsolutePosition();
            m_engine->Set3DEmitterPosition(attached.emitter, at.X, at.Y, at.Z);
            ++entry;
            continue;
        }
        // The entry holds a reference to its node, which keeps the node valid for the position
        // read above until this drop.
        attached.node->drop();
        // The next entry moves into this place, so the index does not advance.
        m_attachedEmitters.erase(m_attachedEmitters.begin() + static_cast<std::ptrdiff_t>(entry));
    }
    std::erase_if(m_eventPlays, [this](const SEventPlay& play) { return !IsSoundPlaying(play.soundId, play.emitter); });
}

void CSoundManager::ClearAttachedEmitters() {
    sonq::MutexLock lock(m_mutex);
    for (SAttachedEmitter& attached : m_attachedEmitters) {
        attached.node->drop();
    }
    m_attachedEmitters.clear();
}

size_t CSoundManager::GetAttachedCount() {
    sonq::MutexLock lock(m_mutex);
    return m_attachedEmitters.size();
}

void CSoundManager::EmitterStateCallback(const sonq::EmitterHandle* emitter, void* /*callerData*/, int32_t code) {
    if (code == kEmitterStoppedCode && emitter != nullptr && s_instance != nullptr) {
        s_instance->OnEmitterFinished(*emitter);
    }
}

// Only marks the attached entry; its node is dropped later by Update or ClearAttachedEmitters, so
// the callback itself never releases a scene node.
void CSoundManager::OnEmitterFinished(const sonq::EmitterHandle& emitter) {
    sonq::MutexLock lock(m_mutex);
    if (const auto exempt = std::find(m_pitchExempt.begin(), m_pitchExempt.end(), emitter);
        exempt != m_pitchExempt.end()) {
        m_pitchExempt.erase(exempt);
    }
    for (SAttachedEmitter& attached : m_attachedEmitters) {
        if (attached.emitter == emitter) {
            attached.finished = true;
            break;
        }
    }
}

void CSoundManager::RecordCutsceneSound(int32_t soundId, int64_t emitter) {
    // Nothing is recorded outside a cutscene recording or for a negative id, which stands for a
    // sound that was not found.
    if (m_cutsceneRecording != 0 && soundId >= 0) {
        m_cutsceneSounds.push_back({soundId, emitter});
    }
}

void CSoundManager::StopCutsceneSounds() {
    // Swapped out first: a stop may start nothing new, but the record must be empty whatever it does.
    std::vector<SRecordedSound> recorded;
    recorded.swap(m_cutsceneSounds);
    for (const SRecordedSound& sound : recorded) {
        StopSound(sound.soundId, sound.emitter, 0);
    }
}

void CSoundManager::EndCutsceneSounds(bool stop) {
    // Recording ends before the stops, so nothing they cause can enter the record again.
    m_cutsceneRecording = 0;
    if (!stop) {
        // Without a stop the sounds play on and are merely forgotten.
        m_cutsceneSounds.clear();
        return;
    }
    StopCutsceneSounds();
    StopStreamGroups();
}

// Silences the tracked sounds at once, then the recorded cutscene sounds and the stream groups.
// The two active lists are emptied together, even without an engine, so no entry outlives the
// level's sounds.
void CSoundManager::StopLevelSounds() {
    if (m_engine != nullptr) {
        for (const SActiveSound& active : m_activeSounds) {
            m_engine->Stop(active.emitter, 0.0f);
        }
    }
    m_activeSounds.clear();
    m_activeFlags.clear();
    m_cutsceneRecording = 0;
    StopCutsceneSounds();
    StopStreamGroups();
}
