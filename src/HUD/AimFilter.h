#pragma once

#include "Events/GameEvents.h"

#include <cstdint>

// Steadies an aim by tilt or device motion: each axis takes a new value only when it differs from the one kept
// by more than 0.02 (compared in double precision), so that a hand's jitter does not shake the aim.
class AimFilter {
public:
    static constexpr double kJitter = 0.02;

    void Take(float x, float y, float z);
    // The kept values as an aim event of the id, with three values passed through.
    EvAcceleration MakeEvent(int32_t eventId, float a, float b, float c) const;
    const float* GetValues() const { return m_values; }

private:
    float m_values[3] = {};
};
