#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// An announcer line waiting to be played: its stream, its priority (lower plays first), when it was queued
// (GetTimeMs) and the sound-files entry it came from (-1 when queued by name).
struct VoiceQueueEntry {
    std::string stream;
    int32_t priority = 0;
    uint32_t queuedAtMs = 0;
    int32_t entry = -1;
};

// The announcer's queue: lines play one after another in priority order, each followed by a second of
// silence, at most three in a burst; a fourth due in the same burst drops the whole queue instead.
class AnnouncerQueue {
public:
    static constexpr int32_t kSilenceAfterMs = 1000;
    static constexpr int32_t kMaxBurst = 3;
    // Plays a stream and answers its length in milliseconds.
    using Player = std::function<int32_t(const std::string& stream)>;

    // Appends the line and, when the queue held lines before, sorts it.
    void Add(VoiceQueueEntry line);
    // One frame of the announcer with the frame's elapsed milliseconds.
    void Update(int32_t elapsedMs, const Player& play);
    void Clear();

    // Ascending priority and, within one priority, from the newest line to the oldest.
    static void Sort(std::vector<VoiceQueueEntry>& queue);

    const std::vector<VoiceQueueEntry>& GetEntries() const { return m_entries; }
    int32_t GetTimer() const { return m_timerMs; }
    int32_t GetBurstCount() const { return m_burst; }

private:
    std::vector<VoiceQueueEntry> m_entries;
    int32_t m_timerMs = 0;
    int32_t m_burst = 0;
};
