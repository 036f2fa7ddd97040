/*
 * Compares each axis with its last kept value, not the last sample, so slow drift still gets
 * through: from 0, a sample of 0.015 is dropped and 0.03 is taken whole.
 */
#include "HUD/AimFilter.h"

#include <cmath>

void AimFilter::Take(float x, float y, float z) {
    const float sample[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(static_cast<double>(sample[axis]) - static_cast<double>(m_values[axis])) > kJitter) {
            m_values[axis] = sample[axis];
        }
    }
}

EvAcceleration AimFilter::MakeEvent(int32_t eventId, float a, float b, float c) const {
    EvAcceleration aim(eventId);
    aim.x = m_values[0];
    aim.y = m_values[1];
    aim.z = m_values[2];
    aim.further[0] = a;
    aim.further[1] = b;
    aim.further[2] = c;
    return aim;
}
