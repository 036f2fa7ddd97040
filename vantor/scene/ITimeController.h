#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::scene {

// The playing time of an animation, in milliseconds. Controllers are counted; the most derived one owns the
// count, so the counted base is virtual.
class ITimeController : public virtual IReferenceCounted {
public:
    // Moves the time for one frame (the base does nothing).
    virtual void update(float /*elapsedMs*/) {}
    // Whether the step would take the time out of its range (the base never leaves it).
    virtual bool willLeaveRange(float /*elapsedMs*/) const { return false; }
    // The time as given, unclamped.
    virtual void setTime(float timeMs) { CurrentTime = timeMs; }

    float getTime() const { return CurrentTime; }

    // The present time; animators read it directly.
    float CurrentTime = 0.0f;
};

} // namespace vantor::scene
