/*
 * Passes on changes between samples and lets a steady signal fade towards zero.
 */
#include "Input/HighpassFilter.h"

void HighpassFilter::addAcceleration(double x, double y, double z, double timestamp) {
    double dt = 0.0;
    if (!advanceTime(timestamp, dt)) {
        return;
    }
    double alpha = m_RC / (m_RC + dt);
    if (m_adaptive) {
        const double d = adaptiveWeight(x, y, z);
        // Weight 0 keeps alpha whole, weight 1 leaves a third of it.
        alpha = d * alpha / kNoiseAttenuation + (1.0 - d) * alpha;
    }
    // The differences need the previous raw sample, so it is overwritten only afterwards.
    m_x = alpha * (m_x + x - m_lastX);
    m_y = alpha * (m_y + y - m_lastY);
    m_z = alpha * (m_z + z - m_lastZ);
    m_lastX = x;
    m_lastY = y;
    m_lastZ = z;
}

const char* HighpassFilter::name() const {
    return m_adaptive ? "Adaptive Highpass Filter" : "Highpass Filter";
}
