#pragma once

#include "Input/AccelerometerFilter.h"

// Keeps the quick part of the samples (such as shakes): the standard discrete RC high-pass,
// y[i] = a (y[i-1] + x[i] - x[i-1]) with a = RC / (RC + dt). Adaptive mode damps large changes of
// the sample's length three times more.
class HighpassFilter : public AccelerometerFilter {
public:
    HighpassFilter() = default;
    explicit HighpassFilter(double cutoffFrequency) { initWithCutoffFrequency(cutoffFrequency); }

    void addAcceleration(double x, double y, double z, double timestamp) override;
    const char* name() const override;

private:
    // The previous raw sample.
    double m_lastX = 0.0;
    double m_lastY = 0.0;
    double m_lastZ = 0.0;
};
