/*
 * Each sample updates the filter before the event is made, so the event reflects that newest
 * sample.
 */
#include "HUD/CMotionAimSource.h"

#include "Events/EventIds.h"
#include "HUD/ControlEvents.h"

void CMotionAimSource::OnSample(float x, float y, float z, float yawChange, float rollChange, float pitchChange) {
    m_filter.Take(x, y, z);
    SendControlEvent(m_filter.MakeEvent(EVENT_ACCELERATION_3, yawChange, rollChange, pitchChange));
}
