#pragma once

#include "bkf/input/InputDevice.h"

namespace bkf {

// Nine buttons, one cursor and the wheel's total since the last roll-over.
class Mouse : public InputDevice {
public:
    static constexpr int kButtonCount = 9;

    explicit Mouse(InputManager* manager = nullptr);

    const InputDeviceType& GetDeviceType() const override;
    void RollOver() override;
    // Buttons (200, 201), moves (202) and the wheel (203); the button and wheel events receive the
    // cursor's current position.
    bool OnEvent(CoreEvent::DataType& event) override;

    float GetWheel() const { return m_wheel; }

private:
    void WriteCursorPosition(CoreEvent::InputPayload& input);

    float m_wheel = 0.0f;
};

} // namespace bkf
