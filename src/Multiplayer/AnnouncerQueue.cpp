/*
 * Plays queued announcer lines one at a time, timed by a countdown that Update lowers each frame.
 * A line starts only once the countdown has run out, and starting it sets the countdown again and
 * counts towards the burst.
 */
#include "Multiplayer/AnnouncerQueue.h"

#include <utility>

void AnnouncerQueue::Add(VoiceQueueEntry line) {
    const bool held = !m_entries.empty();
    m_entries.push_back(std::move(line));
    if (held) {
        Sort(m_entries);
    }
}

void AnnouncerQueue::Sort(std::vector<VoiceQueueEntry>& queue) {
    for (size_t i = 0; i + 1 < queue.size(); ++i) {
        for (size_t k = i + 1; k < queue.size(); ++k) {
            // Of two lines with priority 1 queued at 100 and 200 ms, the one from 200 goes first.
            const bool sooner = queue[k].priority < queue[i].priority ||
                                (queue[k].priority == queue[i].priority && queue[k].queuedAtMs > queue[i].queuedAtMs);
            if (sooner) {
                std::swap(queue[i], queue[k]);
            }
        }
    }
}

void AnnouncerQueue::Update(int32_t elapsedMs, const Player& play) {
    // A burst ends on a frame whose timer already ran out with nothing left to say.
    if (m_timerMs < 0 && m_burst != 0) {
        m_burst = 0;
        // A line added since the last frame stays queued and opens a new burst on the next update.
        return;
    }
    m_timerMs -= elapsedMs;
    if (m_timerMs > 0) {
        return;
    }
    if (m_burst >= kMaxBurst) {
        m_entries.clear();
        // The timer has already run out, so a line added after this can play on the very next
        // update.
        m_burst = 0;
        return;
    }
    if (m_entries.empty()) {
        return;
    }
    // A 2500 ms line sets the timer to 3500. Without a player the length is 0, and the line is
    // still used up.
    const int32_t lengthMs = play ? play(m_entries.front().stream) : 0;
    m_timerMs = lengthMs + kSilenceAfterMs;
    m_entries.erase(m_entries.begin());
    ++m_burst;
}

void AnnouncerQueue::Clear() {
    m_entries.clear();
    m_timerMs = 0;
    m_burst = 0;
}
