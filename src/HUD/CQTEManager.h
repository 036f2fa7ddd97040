#pragma once

#include "HUD/CQTEStep.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

class CLevelUi;

// The quick-time events of a level: at most one event ("move", "fire" or "repel") and the slow motion around
// it. Scripts queue slow-time segments, each a target time scale and the milliseconds over which the game's
// time scale eases to it; the manager eases through them one after another, tests the event's press every
// frame and, on success, ends the event and brings the game back to normal speed in one millisecond. While it
// eases it holds the game's slow-motion timer up, so the application does not end the slow motion under it.
// The level's interface owns the one manager; the level updates it and resets it with the level.
class CQTEManager {
public:
    // A slow-time segment: the time scale to reach and the milliseconds left to reach it.
    struct SSlowTime {
        float target = 0.0f;
        float remainingMs = 0.0f;
    };
    // Names longer than this create no event.
    static constexpr size_t kMaxNameLength = 31;
    // The slow-motion timer held while the manager eases the time scale.
    static constexpr int32_t kHeldSlowMotionMs = 100000000;

    explicit CQTEManager(CLevelUi& ui) : m_ui(ui) {}
    CQTEManager(const CQTEManager&) = delete;
    CQTEManager& operator=(const CQTEManager&) = delete;
    ~CQTEManager();

    // A new event of the name (in any case): -1 without the tutorial sheet in the sprite cache or while an event
    // waits (it stays). Otherwise a finished event goes and 0 comes back, also for an unknown or over-long name,
    // which create nothing.
    int32_t Start(std::string_view name);
    // The event stops waiting (it stays until the next Start or Reset); the segments go; the time scale stays.
    void Stop();
    void AddSlowTime(float target, float durationMs) { m_queue.push_back({target, durationMs}); }
    // One frame of the game's slowed milliseconds: the easing, then the event's press test.
    void Update(float frameMs);
    // The waiting event's control and hint.
    void Draw();
    // The level starts or restarts: no event (its control as it stands), no segments, and normal speed in one
    // millisecond.
    void Reset();

    CQTEStep* GetCurrentEvent() const { return m_event.get(); }
    const std::deque<SSlowTime>& GetSlowTimes() const { return m_queue; }
    const SSlowTime& GetCurrentSegment() const { return m_segment; }

private:
    void EaseTimeScale(float frameMs);

    CLevelUi& m_ui;
    std::unique_ptr<CQTEStep> m_event;
    std::deque<SSlowTime> m_queue;
    SSlowTime m_segment;
};
