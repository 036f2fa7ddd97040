#pragma once

#include "HUD/CTouchZone.h"

// The root of the touch zones: the touch drain hands it every touch. Its constructor publishes it
// through Get(); destroying it clears that pointer.
class CRootTouchZone : public CTouchZone {
public:
    CRootTouchZone();
    // Covers the rectangle (left, top, right, bottom) in screen pixels.
    CRootTouchZone(int32_t left, int32_t top, int32_t right, int32_t bottom);
    ~CRootTouchZone() override;

    static CRootTouchZone* Get() { return s_instance; }

    const int32_t* GetRect() const { return m_rect; }

private:
    static CRootTouchZone* s_instance;

    int32_t m_rect[4] = {};
};
