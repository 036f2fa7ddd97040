#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor {

// The counted form of the engine's virtual clock: every operation forwards to vantor::os::Timer, so all
// instances share one clock.
class CTimer : public IReferenceCounted {
public:
    virtual uint64_t getRealTime() const;
    virtual uint32_t getTime() const;
    virtual void setTime(uint32_t time);
    virtual void stop();
    virtual void start();
    virtual void setSpeed(float speed);
    virtual float getSpeed() const;
    virtual bool isStopped() const;
    virtual void tick();
};

} // namespace vantor
