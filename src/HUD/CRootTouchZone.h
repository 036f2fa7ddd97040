#pragma once

#include "HUD/CTouchZone.h"

// The root of the touch zones: the touch drain hands it every touch. Its constructor publishes it
// through Get(); destroying it clears that pointer.
class CRootTouchZone : public CTouchZone {
public:
    CRootTouchZone();
    ~CRootTouchZone() override;

    static CRootTouchZone* Get() { return s_instance; }

private:
    static CRootTouchZone* s_instance;
};
