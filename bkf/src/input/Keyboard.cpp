/*
 * Tracks key states and maps key numbers to characters through a table built at compile time.
 * OnEvent first updates the key and then writes the modifier state into the event, so later
 * readers of the event get both together.
 */
#include "bkf/input/Keyboard.h"

namespace bkf {

namespace {

struct KeyChars {
    char chars[Keyboard::kKeyCount] = {};

    // Digits fill 0 to 9 and again 56 to 65, letters 10 to 35: key 12 gives 'c' and key 57 gives
    // '1'. Entries not set here stay '\0', the same answer GetKeyChar gives for a key out of
    // range.
    constexpr KeyChars() {
        for (int i = 0; i < 10; ++i) {
            chars[i] = static_cast<char>('0' + i);
            chars[56 + i] = static_cast<char>('0' + i);
        }
        for (int i = 0; i < 26; ++i) {
            chars[10 + i] = static_cast<char>('a' + i);
        }
        chars[66] = '+';
        chars[67] = '-';
        chars[68] = '/';
        chars[69] = '*';
        chars[71] = '.';
        chars[73] = ' ';
        chars[74] = '+';
        chars[75] = '-';
        chars[76] = '.';
        chars[77] = '/';
        chars[78] = '#';
        chars[79] = '=';
    }
};

constexpr KeyChars kKeyChars;

} // namespace

Keyboard::Keyboard(InputManager* manager) : InputDevice(manager) {
    m_buttons = InputPrimitiveArray<SimpleButton>(kKeyCount);
}

const InputDeviceType& Keyboard::GetDeviceType() const {
    return InputDeviceType::Of(InputDeviceKind::Keyboard);
}

char Keyboard::GetKeyChar(int key) {
    return key >= 0 && key < kKeyCount ? kKeyChars.chars[key] : '\0';
}

bool Keyboard::OnEvent(CoreEvent::DataType& event) {
    if (event.type != CoreEvent::IET_KEY_PRESSED && event.type != CoreEvent::IET_KEY_RELEASED) {
        return true;
    }
    CoreEvent::InputPayload& input = event.payload.input;
    SetButton(static_cast<uint32_t>(input.key.key), event.type == CoreEvent::IET_KEY_PRESSED);
    // The result of At is used unchecked, so kKeyCount must stay above 93, the highest key asked
    // for below.
    const auto down = [this](uint32_t key) { return m_buttons.At(key)->IsDown(); };
    uint32_t modifiers = 0;
    // Either key of a pair sets the modifier. As SetButton has already run, pressing 86 reports
    // kModifierA in its own event, and releasing it clears the bit unless 87 is still down.
    if (down(86) || down(87)) {
        modifiers |= kModifierA;
    }
    if (down(88) || down(89)) {
        modifiers |= kModifierB;
    }
    if (down(92) || down(93)) {
        modifiers |= kModifierC;
    }
    input.key.modifiers = modifiers;
    return true;
}

} // namespace bkf
