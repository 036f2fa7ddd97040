#pragma once

#include "bkf/input/Gamepad.h"

namespace bkf {

// The phone as a gamepad: 4 buttons, 4 cursors and the screen as one touch pad, plus its
// accelerometer and gyroscope.
class IPhoneController : public Gamepad {
public:
    static constexpr int kButtonCount = 4;
    static constexpr int kCursorCount = 4;
    static constexpr int kTouchPadCount = 1;

    explicit IPhoneController(InputManager* manager = nullptr);

    const InputDeviceType& GetDeviceType() const override;
};

} // namespace bkf
