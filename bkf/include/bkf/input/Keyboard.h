#pragma once

#include "bkf/input/InputDevice.h"

namespace bkf {

// 96 key buttons and the character each key types (0 for keys without one).
class Keyboard : public InputDevice {
public:
    static constexpr int kKeyCount = 96;
    // Modifier bits written into key events.
    static constexpr uint32_t kModifierA = 1; // key 86 or 87 down
    static constexpr uint32_t kModifierB = 2; // key 88 or 89 down
    static constexpr uint32_t kModifierC = 4; // key 92 or 93 down

    explicit Keyboard(InputManager* manager = nullptr);

    const InputDeviceType& GetDeviceType() const override;
    // Key pressed (204) and released (205) move the key's button and receive the modifier bits.
    bool OnEvent(CoreEvent::DataType& event) override;

    // The key's character; 0 for keys without one and for numbers outside the keyboard.
    static char GetKeyChar(int key);
};

} // namespace bkf
