#pragma once

#include "Input/AccelerometerFilter.h"

// Keeps the slow part of the samples (such as gravity). Adaptive mode follows large changes at
// the full rate and smooths small ones three times more.
class LowpassFilter : public AccelerometerFilter {
public:
    LowpassFilter() = default;
    explicit LowpassFilter(double cutoffFrequency) { initWithCutoffFrequency(cutoffFrequency); }

    void addAcceleration(double x, double y, double z, double timestamp) override;
    const char* name() const override;
};
