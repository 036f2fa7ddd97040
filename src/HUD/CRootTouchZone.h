#pragma once

#include "HUD/CTouchZone.h"

// The root of the touch zones: the touch drain hands it every touch, and its base touch operations route them
// to the controls of the screen on top (a press only when it lies in its rectangle). Priority 0. Its
// constructor publishes it through Get(); destroying it clears that pointer.
class CRootTouchZone : public CTouchZone {
public:
    // Covers the whole screen (0, 0, ScreenWidth, ScreenHeight).
    CRootTouchZone();
    // Covers the rectangle (left, top, right, bottom) in screen pixels, bounds inclusive.
    CRootTouchZone(int32_t left, int32_t top, int32_t right, int32_t bottom);
    ~CRootTouchZone() override;

    static CRootTouchZone* Get() { return s_instance; }

    void OnFrame() override {}

private:
    static CRootTouchZone* s_instance;
};
