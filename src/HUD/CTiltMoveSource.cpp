/*
 * Stores each raw sample, then posts a copy with the dead zone taken off every axis.
 */
#include "HUD/CTiltMoveSource.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "HUD/ControlEvents.h"

#include <cmath>

namespace {

float OutsideDeadZone(float value) {
    if (std::fabs(value) <= CTiltMoveSource::kDeadZone) {
        return 0.0f;
    }
    // Subtracting the zone avoids a jump at its edge: 0.1 gives 0, 0.25 gives 0.15 and -0.25 gives
    // -0.15.
    return value > 0.0f ? value - CTiltMoveSource::kDeadZone : value + CTiltMoveSource::kDeadZone;
}

} // namespace

void CTiltMoveSource::OnSample(float x, float y, float z, float angleXY, float angleYZ, float angleZX) {
    m_last[0] = x;
    m_last[1] = y;
    m_last[2] = z;
    EvAcceleration tilt(EVENT_ACCELERATION);
    tilt.x = OutsideDeadZone(x);
    tilt.y = OutsideDeadZone(y);
    tilt.z = OutsideDeadZone(z);
    tilt.further[0] = angleXY;
    tilt.further[1] = angleYZ;
    tilt.further[2] = angleZX;
    PostControlEvent(tilt);
}
