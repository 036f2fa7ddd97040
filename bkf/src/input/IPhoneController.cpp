/*
 * Sets up the phone's own input device as a Gamepad with fixed numbers of buttons, cursors and
 * touch pads and its own device type.
 */
#include "bkf/input/IPhoneController.h"

namespace bkf {

IPhoneController::IPhoneController(InputManager* manager) : Gamepad(manager) {
    m_buttons = InputPrimitiveArray<SimpleButton>(kButtonCount);
    m_cursors = InputPrimitiveArray<Cursor>(kCursorCount);
    m_touchPads = InputPrimitiveArray<TouchPad>(kTouchPadCount);
}

const InputDeviceType& IPhoneController::GetDeviceType() const {
    return InputDeviceType::Of(InputDeviceKind::IPhoneController);
}

} // namespace bkf
