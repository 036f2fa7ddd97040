#pragma once

#include "HUD/AimFilter.h"
#include "HUD/CTiltListener.h"

// Aims by tilt: every sample, steadied by the aim filter, is posted as event 8 with the processor's three
// angles passed through.
class CTiltAimSource : public CTiltListener {
public:
    void OnSample(float x, float y, float z, float angleXY, float angleYZ, float angleZX) override;

    const float* GetStored() const { return m_filter.GetValues(); }

private:
    AimFilter m_filter;
};
