#pragma once

#include "bkf/input/InputDevice.h"

namespace bkf {

// A device fed by gamepad events: buttons, cursors, sticks, sensors and touch pads. It has no
// primitives of its own; its subclasses give it theirs.
class Gamepad : public InputDevice {
public:
    explicit Gamepad(InputManager* manager = nullptr) : InputDevice(manager) {}

    const InputDeviceType& GetDeviceType() const override;
    bool OnEvent(CoreEvent::DataType& event) override;
};

} // namespace bkf
