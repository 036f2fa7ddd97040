// The announcer: lines queued by sound-files entry or by name, played from the queue once a frame.
#include "Multiplayer/GameMpManager.h"

#include "GameThread/GameTime.h"
#include "Objects/Records/CComponentMPSoundFiles.h"
#include "Sound/CSoundManager.h"

// Turns a request, by sound-files row or by stream name, into a timestamped line with a priority
// and hands it to m_announcer. The update passes the announcer a callback into
// PlayAnnouncerStream, which starts the sound. A request by id is also recorded unchanged in
// m_voiceQueue. If the table has the row, its value replaces the caller's priority; otherwise the
// line keeps that priority and is given no stream name.
void GameMpManager::AddVoiceQueueEntry(int32_t voiceId, int32_t parameter) {
    m_voiceQueue.emplace_back(voiceId, parameter);
    const auto* files = static_cast<const CComponentMPSoundFiles*>(
        GetManagerData(kSoundFilesTemplate, CComponentMPSoundFiles::kTypeId));
    VoiceQueueEntry line;
    line.entry = voiceId;
    line.priority = parameter;
    if (files != nullptr && voiceId >= 0 && static_cast<size_t>(voiceId) < files->lines.size()) {
        const SAnnouncerLine& entry = files->lines[static_cast<size_t>(voiceId)];
        line.stream = entry.sound.c_str();
        line.priority = entry.value;
    }
    line.queuedAtMs = static_cast<uint32_t>(GetTimeMs());
    m_announcer.Add(std::move(line));
}

void GameMpManager::AddVoiceQueueEntry(const std::string& stream, int32_t priority) {
    VoiceQueueEntry line;
    line.stream = stream;
    line.priority = priority;
    line.queuedAtMs = static_cast<uint32_t>(GetTimeMs());
    m_announcer.Add(std::move(line));
}

int32_t GameMpManager::PlayAnnouncerStream(const std::string& stream) {
    CSoundManager* sounds = CSoundManager::Get();
    // A missing sound manager and an empty stream name both answer 0.
    return sounds != nullptr && !stream.empty() ? sounds->PlayStream(stream) : 0;
}

void GameMpManager::UpdateAnnouncer(int32_t elapsedMs) {
    for (MpPlayer& player : m_players) {
        // Stops at zero or below: 10 ms left with 16 elapsed leaves -6, which then stays.
        if (player.chatIndicatorMs > 0) {
            player.chatIndicatorMs -= elapsedMs;
        }
    }
    m_announcer.Update(elapsedMs, [this](const std::string& stream) { return PlayAnnouncerStream(stream); });
}
