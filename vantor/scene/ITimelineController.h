#pragma once

#include "vantor/scene/ITimeController.h"

#include <cstdint>

namespace vantor::scene {

class IEventsManager;

// A time controller that runs within a range, normally the start and end of one of an animation's named clips,
// selects clips, loops or stops at the range's end, and tells an events manager of every step. Animators read
// the time and the range directly.
class ITimelineController : public ITimeController {
public:
    // Called when the time reaches an end of the range: at every wrap while looping, once when not.
    using EndCallbackFunction = void (*)(ITimelineController* controller, void* userData);

    // Makes the clip current: its start and end become the range and the time goes to its start.
    virtual void setCurrentClip(int32_t index) = 0;
    // The clip of that name (getClipIndex) becomes current when there is one; answers its index or -1.
    virtual int32_t setCurrentClip(const char* name) = 0;
    virtual int32_t getClipIndex(const char* name) const = 0;
    virtual int32_t getClipCount() const = 0;
    virtual float getClipStart(int32_t index) const = 0;
    virtual float getClipEnd(int32_t index) const = 0;
    virtual float getClipDuration(int32_t index) const = 0;
    virtual float getCurrentClipStart() const = 0;
    virtual float getCurrentClipEnd() const = 0;
    virtual float getCurrentClipDuration() const = 0;
    virtual int32_t getCurrentClip() const = 0;
    // Never null.
    virtual const char* getClipName(int32_t index) const = 0;
    virtual void setLoop(bool loop) = 0;
    virtual bool isLooping() const { return false; }
    virtual void setSpeed(float /*speed*/) {}
    virtual float getSpeed() const { return 1.0f; }
    // With resetTime the time then goes to the range's start.
    virtual void setRange(float start, float end, bool resetTime) = 0;
    // The counted object told of each time step (the base ignores it).
    virtual void setEventsManager(IEventsManager* /*manager*/) {}
    // Two words the owner keeps with the controller (the base ignores them).
    virtual void setUserValues(uint32_t /*first*/, uint32_t /*second*/) {}

    // Set by the controller's owner.
    void setEndCallback(EndCallbackFunction callback, void* userData) {
        EndCallback = callback;
        EndCallbackData = userData;
    }
    float getStart() const { return RangeStart; }
    float getEnd() const { return RangeEnd; }

    // Animators read the range directly.
    EndCallbackFunction EndCallback = nullptr;
    void* EndCallbackData = nullptr;
    float RangeStart = 0.0f;
    float RangeEnd = 0.0f;
};

} // namespace vantor::scene
