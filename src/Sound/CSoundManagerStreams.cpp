// The manager's stream slot: one file at a time played straight from the packs in the voice group, its
// duration handed back so that subtitles and scripts can wait for it.
#include "Sound/CSoundManager.h"

#include "sonq/src/SonqEngine.h"
#include "sonq/src/SonqTime.h"

#include <cmath>

namespace {

constexpr int kRiffWaveDecoder = 1;
constexpr int kNativeMusicDecoder = 4;
constexpr int kStreamGroup = 4;
constexpr int kStreamPriority = 2;
// A text name starts with its four-character kind ("STR_"); the rest names the voice file.
constexpr size_t kTextNamePrefixLength = 4;

int StreamDecoder(const std::string& fileName) {
    return fileName.ends_with(".sqn") ? kNativeMusicDecoder : kRiffWaveDecoder;
}

} // namespace

CSoundManager::SStreamSlot& CSoundManager::AcquireStreamSlot() {
    SStreamSlot& slot = m_streamSlot;
    if (slot.dataSource == nullptr) {
        slot.startTime = static_cast<uint32_t>(sonq::GetTime() * 1000.0);
        return slot;
    }
    // The one slot is the oldest: what it plays is cut at once.
    if (m_engine != nullptr && m_engine->IsPlaying(slot.emitter)) {
        m_engine->Stop(slot.emitter, 0.0f);
    }
    slot.emitter = {};
    slot.dataSource.reset();
    slot.fileName.clear();
    return slot;
}

int32_t CSoundManager::PlayStream(const std::string& fileName) {
    if (m_engine == nullptr) {
        return 0;
    }
    auto source = std::make_unique<sonq::DataHandle>(
        m_engine->LoadDataSourceFromFile(fileName.c_str(), StreamDecoder(fileName), kStreamGroup));
    const int32_t durationMs = static_cast<int32_t>(std::lround(m_engine->GetDuration(*source) * 1000.0f));
    if (m_streamsOn == 0 || m_soundOn == 0 || m_playAllowed == 0) {
        return durationMs;
    }
    SStreamSlot& slot = AcquireStreamSlot();
    if (!m_engine->IsReady(*source)) {
        return durationMs;
    }
    slot.dataSource = std::move(source);
    slot.fileName = fileName;
    slot.emitter = m_engine->CreateEmitterAsync(*slot.dataSource, kStreamPriority, nullptr);
    if (slot.emitter.IsInvalid()) {
        return durationMs;
    }
    MakeNonPositional(slot.emitter);
    m_engine->SetPitch(slot.emitter, 1.0f, 0.0f);
    m_engine->SetGroup(slot.emitter, kStreamGroup);
    m_engine->Play(slot.emitter, false, 0.0f);
    return durationMs;
}

int32_t CSoundManager::PlayVoiceStream(const std::string& textName) {
    // Built to the name's own length: a long text name is used whole.
    const std::string base = textName.size() > kTextNamePrefixLength ? textName.substr(kTextNamePrefixLength) : "";
    return PlayStream(base + ".wav");
}

void CSoundManager::StopStream() {
    SStreamSlot& slot = m_streamSlot;
    if (slot.dataSource == nullptr) {
        return;
    }
    if (m_engine != nullptr && m_engine->IsPlaying(slot.emitter)) {
        m_engine->Stop(slot.emitter, 0.0f);
    }
    slot.emitter = {};
    slot.dataSource.reset();
    slot.fileName.clear();
}

void CSoundManager::SetStreamMusicState(const std::string& fileName, const std::string& state) {
    const SStreamSlot& slot = m_streamSlot;
    if (m_engine != nullptr && slot.dataSource != nullptr && slot.fileName == fileName) {
        m_engine->SetInteractiveMusicState(slot.emitter, state.c_str());
    }
}
