/*
 * Holds the state shared by input devices and the table of their types. Events reach SetButton and
 * SetCursor, which update an element and report the device to its manager; the manager later calls
 * RollOver to turn the current state into the previous one.
 */
#include "bkf/input/InputDevice.h"

#include "bkf/App.h"
#include "bkf/DebugOutput.h"
#include "bkf/input/InputManager.h"

namespace bkf {

namespace {

constexpr int kKindCount = static_cast<int>(InputDeviceKind::Count);

// Indexed by InputDeviceKind, so the order must match that enum.
constexpr const char* kKindNames[kKindCount] = {
    "InputDevice",
    "Keyboard",
    "Mouse",
    "Gamepad",
    "Ps3Controller",
    "XboxController",
    "OpenKodeController",
    "WiiExtension",
    "WiiNunchuk",
    "WiiClassicController",
    "WiiRemote",
    "DsController",
    "IPhoneController",
    "OspController",
    "GameCubeController",
    "PlaybookController",
    "SdlController",
    "CTRController",
    "PSP2Controller",
};

struct TypeTable {
    InputDeviceType types[kKindCount];

    TypeTable() {
        for (int i = 0; i < kKindCount; ++i) {
            // Entries after the first hold their own address inside this table, so a copied table
            // would still point into the old one.
            types[i] = InputDeviceType{InputDeviceType::kTag, i == 0 ? nullptr : &types[i], kKindNames[i]};
        }
    }
};

} // namespace

const InputDeviceType& InputDeviceType::Of(InputDeviceKind kind) {
    static const TypeTable table;
    const int index = static_cast<int>(kind);
    // A kind out of range gives entry 0, the plain InputDevice type.
    return table.types[index >= 0 && index < kKindCount ? index : 0];
}

void ReportBadPrimitiveIndex(std::atomic<bool>& reported) {
    // The exchange lets one caller per flag print, even when several threads hit a bad index at
    // once.
    if (!reported.exchange(true, std::memory_order_acq_rel)) {
        Printf("%s(%d): %s - %s", "include/bkf/input/inputDevice", 230, "operator[]", "idx >= mNum");
    }
}

InputDevice::InputDevice(InputManager* manager) : m_manager(manager) {}

const InputDeviceType& InputDevice::GetDeviceType() const {
    return InputDeviceType::Of(InputDeviceKind::InputDevice);
}

void InputDevice::RollOver() {
    for (SimpleButton& button : m_buttons) {
        // Also clears the press count. A held button ends as down and was down, and rolling it
        // again changes nothing, so a device without new events needs no further roll-over.
        button.state = button.IsDown() ? (SimpleButton::kDown | SimpleButton::kWasDown) : 0;
    }
    for (Cursor& cursor : m_cursors) {
        cursor.flags = cursor.IsInside() ? (Cursor::kInside | Cursor::kWasInside) : 0;
        cursor.previous = cursor.current;
    }
}

bool InputDevice::OnEvent(CoreEvent::DataType& /*event*/) {
    return true;
}

void InputDevice::SetButton(uint32_t index, bool down) {
    SimpleButton* button = m_buttons.At(index);
    if (button == nullptr) {
        return;
    }
    if (button->IsDown() != down) {
        if (down) {
            // The count sits in the lowest bits and is masked on its own, so at its maximum it
            // wraps to 0 without spilling into the flags. A press and release within one frame
            // leaves a count of 1 with kDown clear, so the short press can still be seen.
            const uint16_t presses = static_cast<uint16_t>((button->state + 1) & SimpleButton::kPressCountMask);
            button->state =
                static_cast<uint16_t>((button->state & ~SimpleButton::kPressCountMask) | presses | SimpleButton::kDown);
        } else {
            button->state = static_cast<uint16_t>(button->state & ~SimpleButton::kDown);
        }
    }
    NotifyChanged();
}

void InputDevice::SetCursor(uint32_t index, bool inside, int16_t x, int16_t y) {
    Cursor* cursor = m_cursors.At(index);
    if (cursor == nullptr) {
        return;
    }
    cursor->flags =
        static_cast<uint8_t>(inside ? (cursor->flags | Cursor::kInside) : (cursor->flags & ~Cursor::kInside));
    cursor->current = Cursor::Position{x, y};
    NotifyChanged();
}

void InputDevice::NotifyChanged() {
    InputManager* manager = m_manager;
    // A device built without a manager falls back to the application's; with neither, the change
    // is not reported.
    if (manager == nullptr) {
        App* app = App::GetInstance();
        manager = app != nullptr ? &app->GetInputManager() : nullptr;
    }
    if (manager != nullptr) {
        manager->MarkChanged(this);
    }
}

} // namespace bkf
