#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::collada {

// The engine's timeline controller. So far: its speed and its looping flag, as made.
class CTimelineController : public virtual IReferenceCounted {
public:
    float getSpeed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }
    bool isLooping() const { return m_looping; }
    void setLooping(bool looping) { m_looping = looping; }

private:
    float m_speed = 1.0f;
    bool m_looping = true;
};

} // namespace vantor::collada
