/*
 * Tracks the mouse buttons, one cursor and the wheel movement of the current frame. Button and
 * wheel events are given the last position from a move event, so their readers need not ask the
 * device for it.
 */
#include "bkf/input/Mouse.h"

namespace bkf {

Mouse::Mouse(InputManager* manager) : InputDevice(manager) {
    m_buttons = InputPrimitiveArray<SimpleButton>(kButtonCount);
    m_cursors = InputPrimitiveArray<Cursor>(1);
}

const InputDeviceType& Mouse::GetDeviceType() const {
    return InputDeviceType::Of(InputDeviceKind::Mouse);
}

void Mouse::RollOver() {
    InputDevice::RollOver();
    // The wheel value is a per-frame sum: deltas of 1 and 2 read as 3 until this reset.
    m_wheel = 0.0f;
}

void Mouse::WriteCursorPosition(CoreEvent::InputPayload& input) {
    // Relies on the constructor having made one cursor; the pointer is not tested.
    const Cursor::Position position = m_cursors.At(0)->current;
    input.pointer.x = position.x;
    input.pointer.y = position.y;
}

bool Mouse::OnEvent(CoreEvent::DataType& event) {
    CoreEvent::InputPayload& input = event.payload.input;
    switch (event.type) {
    case CoreEvent::IET_MOUSE_BTN_DOWN:
    case CoreEvent::IET_MOUSE_BTN_UP:
        SetButton(static_cast<uint32_t>(input.index), event.type == CoreEvent::IET_MOUSE_BTN_DOWN);
        WriteCursorPosition(input);
        break;
    case CoreEvent::IET_MOUSE_MOVED:
        SetCursor(0, true, input.pointer.x, input.pointer.y);
        break;
    case CoreEvent::IET_MOUSE_WHEEL:
        m_wheel += input.pointer.wheelDelta;
        // The wheel bypasses the setters, so the change is reported here; otherwise RollOver might
        // not run and the sum would carry into the next frame.
        NotifyChanged();
        WriteCursorPosition(input);
        break;
    default:
        break;
    }
    return true;
}

} // namespace bkf
