/*
 * Blends each sample into the running output by a share that grows with the time step.
 */
#include "Input/LowpassFilter.h"

void LowpassFilter::addAcceleration(double x, double y, double z, double timestamp) {
    double dt = 0.0;
    if (!advanceTime(timestamp, dt)) {
        return;
    }
    // An RC of 0.15 with a dt of 0.05 gives 0.25, a quarter of the new sample.
    double alpha = dt / (m_RC + dt);
    if (m_adaptive) {
        const double d = adaptiveWeight(x, y, z);
        alpha = (1.0 - d) * alpha / kNoiseAttenuation + d * alpha;
    }
    m_x = x * alpha + m_x * (1.0 - alpha);
    m_y = y * alpha + m_y * (1.0 - alpha);
    m_z = z * alpha + m_z * (1.0 - alpha);
}

const char* LowpassFilter::name() const {
    return m_adaptive ? "Adaptive Lowpass Filter" : "Lowpass Filter";
}
