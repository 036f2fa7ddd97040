#pragma once

#include "HUD/CTiltListener.h"

// Moves the player by tilt: every sample, less a dead zone of 0.1 per axis that keeps the output continuous,
// is posted as event 7 with the processor's three angles passed through.
class CTiltMoveSource : public CTiltListener {
public:
    static constexpr float kDeadZone = 0.1f;

    void OnSample(float x, float y, float z, float angleXY, float angleYZ, float angleZX) override;

    // The last sample as it came.
    const float* GetLastSample() const { return m_last; }

private:
    float m_last[3] = {};
};
