#pragma once

#include "HUD/CButton.h"

#include <cstdint>

// A fixed movement button of the buttons-only controls: posts its press event while pressed and its release
// event when released, cancelled or reset (also when not pressed). Drawn from the controls sheet as the stick
// base (frame 10) under a knob (11 at rest, 12 held), at its position whatever its draw offsets and visible
// flag. Its touch rectangle is the button's default, 10 pixels around the position.
class CMovementButton : public CButton {
public:
    void Paint(int32_t alpha) override;
    void OnPress() override;
    void OnRelease() override;

protected:
    CMovementButton(int32_t x, int32_t y, int32_t pressEventId, int32_t releaseEventId);

private:
    int32_t m_pressEventId;
    int32_t m_releaseEventId;
};

// Moving forward: 18 pressed, 19 released.
class CMoveForwardButton : public CMovementButton {
public:
    CMoveForwardButton(int32_t x, int32_t y) : CMovementButton(x, y, 18, 19) {}
};

// Strafing left: 20 pressed, 21 released.
class CStrafeLeftButton : public CMovementButton {
public:
    CStrafeLeftButton(int32_t x, int32_t y) : CMovementButton(x, y, 20, 21) {}
};

// Strafing right: 22 pressed, 23 released.
class CStrafeRightButton : public CMovementButton {
public:
    CStrafeRightButton(int32_t x, int32_t y) : CMovementButton(x, y, 22, 23) {}
};
