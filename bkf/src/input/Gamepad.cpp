/*
 * Applies queued gamepad events to the device's buttons, cursors, sticks, sensors and touch pads.
 * Buttons and cursors go through the InputDevice setters, which also mark the device as changed
 * for the next roll-over; the other values are simply overwritten. Events for an element the
 * device lacks change nothing, and OnEvent returns true in every case.
 */
#include "bkf/input/Gamepad.h"

namespace bkf {

const InputDeviceType& Gamepad::GetDeviceType() const {
    return InputDeviceType::Of(InputDeviceKind::Gamepad);
}

bool Gamepad::OnEvent(CoreEvent::DataType& event) {
    CoreEvent::InputPayload& input = event.payload.input;
    const uint32_t index = static_cast<uint32_t>(input.index);
    switch (event.type) {
    case CoreEvent::IET_GAMEPAD_BUTTON_PRESSED:
    case CoreEvent::IET_GAMEPAD_BUTTON_RELEASED:
        SetButton(index, event.type == CoreEvent::IET_GAMEPAD_BUTTON_PRESSED);
        break;
    case CoreEvent::IET_GAMEPAD_CURSOR_IN:
    case CoreEvent::IET_GAMEPAD_CURSOR_MOVED:
        SetCursor(index, true, input.pointer.x, input.pointer.y);
        break;
    case CoreEvent::IET_GAMEPAD_CURSOR_OUT:
        // The last known position is written into the event, so later readers of it see where the
        // cursor left. The cursor keeps that position and only loses its inside flag.
        if (const Cursor* cursor = m_cursors.At(index)) {
            const Cursor::Position position = cursor->current;
            input.pointer.x = position.x;
            input.pointer.y = position.y;
            SetCursor(index, false, position.x, position.y);
        }
        break;
    case CoreEvent::IET_GAMEPAD_SENSOR_STICK_CHANGED:
        // No NotifyChanged here: InputDevice::RollOver carries only buttons and cursors from frame
        // to frame.
        if (AnalogicStick* stick = m_sticks.At(index)) {
            stick->x = input.stick.x;
            stick->y = input.stick.y;
        }
        break;
    case CoreEvent::IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED:
        m_accelerometer = Vector3{input.sensor.x, input.sensor.y, input.sensor.z};
        break;
    case CoreEvent::IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED:
        m_gyroscope = Vector3{input.sensor.x, input.sensor.y, input.sensor.z};
        break;
    case CoreEvent::IET_TOUCHPAD_BEGAN:
    case CoreEvent::IET_TOUCHPAD_MOVED:
    case CoreEvent::IET_TOUCHPAD_ENDED:
        if (TouchPad* pad = m_touchPads.At(index)) {
            pad->OnEvent(event.type, input.touch.touchId, input.touch.x, input.touch.y);
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace bkf
