#pragma once

#include "HUD/CButton.h"

// Fires where the screen is tapped: a control over the whole screen that every press no higher-priority
// control takes reaches. Posts event 33 with the press point and, when the finger lifts, 34 with the
// finger's last point. One finger at a time.
class CTapShootArea : public CButton {
public:
    CTapShootArea();

    void OnTouchBegan(Point point, const void* touch) override;
    void OnTouchMoved(Point point, const void* touch) override;
    void OnTouchEnded(Point point, const void* touch) override;
    void OnTouchCancelled(Point point, const void* touch) override;
    void OnPress() override;
    void OnRelease() override;
};
