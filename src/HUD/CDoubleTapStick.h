#pragma once

#include "HUD/CFlickDetector.h"
#include "HUD/CVirtualStick.h"

// A thumb stick that posts its moves as event 13 and its release as 14, and also recognises a double tap
// (two presses less than 200 ms apart, the second released within 200 ms: event 15) and an upward flick
// (16, ended by 17).
class CDoubleTapStick : public CVirtualStick {
public:
    // The most game milliseconds between the two presses and between the second press and its release.
    static constexpr int32_t kDoubleTapMs = 200;

    CDoubleTapStick(int32_t x, int32_t y);

    void OnPress() override;
    void OnDrag() override;
    void OnRelease() override;

    const CFlickDetector& GetFlick() const { return m_flick; }

private:
    CFlickDetector m_flick;
};
