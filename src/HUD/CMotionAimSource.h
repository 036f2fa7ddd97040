#pragma once

#include "HUD/AimFilter.h"
#include "Sound/CMotionListener.h"

// Aims by device rotation: every device-motion sample, steadied by the aim filter, is delivered at once as
// event 57 with the attitude changes passed through.
class CMotionAimSource : public CMotionListener {
public:
    void OnSample(float x, float y, float z, float yawChange, float rollChange, float pitchChange) override;

    const float* GetStored() const { return m_filter.GetValues(); }

private:
    AimFilter m_filter;
};
