/*
 * Feeds each tilt sample to the filter first, then posts the event built from it.
 */
#include "HUD/CTiltAimSource.h"

#include "Events/EventIds.h"
#include "HUD/ControlEvents.h"

void CTiltAimSource::OnSample(float x, float y, float z, float angleXY, float angleYZ, float angleZX) {
    m_filter.Take(x, y, z);
    PostControlEvent(m_filter.MakeEvent(EVENT_ACCELERATION_2, angleXY, angleYZ, angleZX));
}
