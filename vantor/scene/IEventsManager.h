#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::scene {

// Fires the named events an animation clip carries on its time keys while the clip's time advances. Times
// are in milliseconds.
class IEventsManager : public virtual IReferenceCounted {
public:
    // The events of the keys after from, up to and including to.
    virtual void fireEventsBetween(float from, float to) = 0;
    // The events crossed from from to to; to below from means the clip wrapped from loopEnd to loopStart.
    virtual void fireEventsLooped(float from, float to, float loopStart, float loopEnd) = 0;
    // The time of the last key that holds the event; -1 when none does.
    virtual int32_t getEventTime(const char* name) const = 0;
};

} // namespace vantor::scene
