/*
 * Holds what the derived filters share: the time constant, the time step between samples and the
 * adaptive weight.
 */
#include "Input/AccelerometerFilter.h"

#include <algorithm>
#include <cmath>

AccelerometerFilter* AccelerometerFilter::initWithCutoffFrequency(double frequency) {
    m_RC = 1.0 / frequency;
    m_lastTimestamp = -1.0;
    return this;
}

void AccelerometerFilter::addAcceleration(double x, double y, double z, double timestamp) {
    m_x = x;
    m_y = y;
    m_z = z;
    m_lastTimestamp = timestamp;
}

bool AccelerometerFilter::advanceTime(double timestamp, double& dt) {
    const bool first = m_lastTimestamp < 0.0;
    // On the first sample this is measured from the -1 marker and means nothing, so callers drop
    // dt when the answer is false.
    dt = timestamp - m_lastTimestamp;
    m_lastTimestamp = timestamp;
    return !first;
}

double AccelerometerFilter::adaptiveWeight(double x, double y, double z) const {
    const double outputLength = std::sqrt(m_x * m_x + m_y * m_y + m_z * m_z);
    const double sampleLength = std::sqrt(x * x + y * y + z * z);
    // Lengths 1.00 and 1.03 differ by 1.5 steps, which gives 0.5.
    return std::clamp(std::fabs(outputLength - sampleLength) / kMinStep - 1.0, 0.0, 1.0);
}
