#pragma once

#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"
#include "vantor/scene/IEventsManager.h"
#include "vantor/scene/ITimelineController.h"

#include <cstdint>

namespace vantor::collada {

// The playing time of an animator over the clips of an animation (a clip table inside a loaded scene database,
// not owned) or over an explicit range: the time, the range, the speed (negative plays backwards), looping, the
// end callback and the events manager told of every step. It starts at time 0 over 0..0, looping, at speed 1,
// without clips. The game derives its own controllers from it.
class CTimelineController : public scene::ITimelineController {
public:
    // Moves the time by elapsedMs x speed. Inside the range the manager is told of the step. A step that leaves
    // the range wraps to the boundary it re-enters while looping (the end callback runs once per wrap) and plays
    // the rest from there; otherwise the time stops at the boundary it left, the end callback runs the first time
    // and the manager hears of the boundary once more, reporting nothing.
    void update(float elapsedMs) override;
    bool willLeaveRange(float elapsedMs) const override;
    // Also lets a controller that stopped at its end play again.
    void setTime(float timeMs) override;

    // Without clips the range stays and the index is taken as 0.
    void setCurrentClip(int32_t index) override;
    int32_t setCurrentClip(const char* name) override;
    // The first clip whose name equals the name ignoring ASCII case; without clips 0. A name no clip has is
    // logged ("Unknown animation clip: %s") and answered with -1.
    int32_t getClipIndex(const char* name) const override;
    int32_t getClipCount() const override;
    // Without clips the current range; a clip index past the table reads as a clip of 0..0.
    float getClipStart(int32_t index) const override;
    float getClipEnd(int32_t index) const override;
    float getClipDuration(int32_t index) const override;
    float getCurrentClipStart() const override { return getClipStart(m_currentClip); }
    float getCurrentClipEnd() const override { return getClipEnd(m_currentClip); }
    float getCurrentClipDuration() const override { return getClipDuration(m_currentClip); }
    int32_t getCurrentClip() const override { return m_currentClip; }
    // The empty text without clips or without a name.
    const char* getClipName(int32_t index) const override;
    void setLoop(bool loop) override { m_looping = loop; }
    bool isLooping() const override { return m_looping; }
    void setSpeed(float speed) override { m_speed = speed; }
    float getSpeed() const override { return m_speed; }
    // Only a controller without clips takes the range; with resetTime the time goes to the range's start.
    void setRange(float start, float end, bool resetTime) override;
    void setEventsManager(scene::IEventsManager* manager) override { m_eventsManager = manager; }
    void setUserValues(uint32_t first, uint32_t second) override {
        m_userValues[0] = first;
        m_userValues[1] = second;
    }

    // Clip 0 becomes current when the table has clips; otherwise the range becomes 0..1 (the time stays).
    void setClips(const TResTableRef<SAnimationClip>& clips);
    const TResTableRef<SAnimationClip>& getClips() const { return m_clips; }
    bool hasReachedEnd() const { return m_endReached; }
    // The length of the last step after speed, unsigned.
    float getLastStepLength() const { return m_lastStepLength; }
    const Ptr<scene::IEventsManager>& getEventsManager() const { return m_eventsManager; }
    uint32_t getUserValue(int index) const { return m_userValues[index]; }

private:
    void tellEventsManager(float previousMs, float currentMs);
    void callEndCallback();

    bool m_looping = true;
    float m_lastStepLength = 0.0f;
    // Time still to play after a step that left the range, as elapsed time before speed; 0 between calls.
    float m_carry = 0.0f;
    float m_speed = 1.0f;
    TResTableRef<SAnimationClip> m_clips;
    int32_t m_currentClip = 0;
    bool m_endReached = false;
    Ptr<scene::IEventsManager> m_eventsManager;
    uint32_t m_userValues[2] = {0, 0};
};

} // namespace vantor::collada
