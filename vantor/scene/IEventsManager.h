#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::scene {

// Reports the named events an animation carries on its time keys while the animation's time moves. Times are
// milliseconds. A timeline controller holds one and tells it of every step.
class IEventsManager : public IReferenceCounted {
public:
    // The events of the keys after fromMs, up to and including toMs.
    virtual void fireEvents(float fromMs, float toMs) = 0;
    // The events a time step passed; currentMs below previousMs means the step wrapped from endMs back to
    // startMs.
    virtual void onTimeChanged(float previousMs, float currentMs, float startMs, float endMs) = 0;
    // The time of the last key that carries the event; -1 when none does.
    virtual int32_t findEventTime(const char* name) const = 0;
};

} // namespace vantor::scene
