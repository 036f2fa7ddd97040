/*
 * Drives the input devices with setters and hand-made events and reads back their buttons,
 * cursors, wheel, sensors and touches. Changes take effect at once and mark the device as changed;
 * the manager's Update then rolls the current state into the previous one and clears the marks.
 * OnEvent takes the event by reference and fills in what the sender left out, such as the pointer
 * position or the modifier bits, so some tests also examine the event afterwards. The last test
 * looks at the static descriptors of the device kinds.
 */
#include "bkf/DebugOutput.h"
#include "bkf/input/IPhoneController.h"
#include "bkf/input/InputManager.h"
#include "bkf/input/Keyboard.h"
#include "bkf/input/Mouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using bkf::CoreEvent;

// Sets the fields common to input events; the caller adds the part of the payload that belongs to
// the type, such as pointer, key or touch.
CoreEvent::DataType InputEvent(int type, bkf::InputDevice* device, int32_t index) {
    CoreEvent::DataType event;
    event.type = static_cast<uint16_t>(type);
    event.payload.input.device = device;
    event.payload.input.index = index;
    return event;
}

// A manager of its own, so device tests need no application.
class InputDeviceTest : public ::testing::Test {
protected:
    bkf::InputManager manager;
};

TEST_F(InputDeviceTest, ButtonStatesCountPressesAndRollOver) {
    struct Step {
        const char* actions; // 'd' down, 'u' up, 'r' roll-over
        // Bit 15 is set while the button is down, bit 14 tells whether it was down at the last
        // roll-over, and the low bits count the presses since then. For "drudu": d gives 0x8001, r
        // gives 0xC000, u gives 0x4000, d gives 0xC001 and the last u gives 0x4001.
        uint16_t state;
        bool pressed, released, held;
    } const cases[] = {
        {"d", 0x8001, true, false, false},     {"du", 0x0001, false, false, false},
        {"dudu", 0x0002, false, false, false}, {"ddd", 0x8001, true, false, false}, // down while down is no new press
        {"dr", 0xC000, false, false, true},    {"dru", 0x4000, false, true, false},
        {"drudu", 0x4001, false, true, false}, // twice between roll-overs: bit 14 as it was
        {"drur", 0x0000, false, false, false}, {"r", 0x0000, false, false, false},
    };
    for (const auto& c : cases) {
        bkf::Mouse mouse(&manager);
        for (const char* action = c.actions; *action != '\0'; ++action) {
            if (*action == 'r') {
                // The roll-over goes through the manager, which reaches the mouse because the
                // mouse was constructed with it.
                manager.Update();
            } else {
                mouse.SetButton(3, *action == 'd');
            }
        }
        const bkf::SimpleButton& button = *mouse.GetButtons().At(3);
        EXPECT_EQ(button.state, c.state) << c.actions;
        EXPECT_EQ(button.WasPressed(), c.pressed) << c.actions;
        EXPECT_EQ(button.WasReleased(), c.released) << c.actions;
        EXPECT_EQ(button.IsHeld(), c.held) << c.actions;
    }
}

TEST_F(InputDeviceTest, ChangesMarkTheDeviceForTheNextRollOverOnly) {
    bkf::Mouse mouse(&manager);
    bkf::Keyboard keyboard(&manager);
    EXPECT_FALSE(manager.HasChanged(&mouse));
    mouse.SetCursor(0, true, 10, 20);
    EXPECT_TRUE(manager.HasChanged(&mouse));
    EXPECT_FALSE(manager.HasChanged(&keyboard));
    // The reference stays in use over both updates below, so it shows each new state without being
    // fetched again.
    const bkf::Cursor& cursor = *mouse.GetCursors().At(0);
    EXPECT_TRUE(cursor.Entered());

    manager.Update();
    EXPECT_FALSE(manager.HasChanged(&mouse));
    EXPECT_EQ(cursor.flags, bkf::Cursor::kInside | bkf::Cursor::kWasInside);
    // Roll-over copies the current position into the previous one, so both are (10, 20) until the
    // cursor moves again.
    EXPECT_EQ(cursor.previous.x, 10);
    EXPECT_EQ(cursor.previous.y, 20);

    mouse.SetCursor(0, false, 30, 40);
    // Leaving shows as was-inside without inside. It lasts until the next Update, which clears the
    // was-inside bit too and brings the flags to 0.
    EXPECT_TRUE(cursor.Left());
    EXPECT_EQ(cursor.current.x, 30);
    EXPECT_EQ(cursor.previous.x, 10);
    manager.Update();
    EXPECT_EQ(cursor.flags, 0);
    EXPECT_EQ(cursor.previous.y, 40);
}

TEST_F(InputDeviceTest, TheMouseTakesButtonsMovesAndTheWheel) {
    bkf::Mouse mouse(&manager);
    auto move = InputEvent(CoreEvent::IET_MOUSE_MOVED, &mouse, 0);
    move.payload.input.pointer.x = 120;
    move.payload.input.pointer.y = -7;
    EXPECT_TRUE(mouse.OnEvent(move));

    auto down = InputEvent(CoreEvent::IET_MOUSE_BTN_DOWN, &mouse, 2);
    EXPECT_TRUE(mouse.OnEvent(down));
    EXPECT_TRUE(mouse.GetButtons().At(2)->IsDown());
    // The button event came without a position, so the mouse wrote its last one, 120 and -7, into
    // it for later receivers.
    EXPECT_EQ(down.payload.input.pointer.x, 120);
    EXPECT_EQ(down.payload.input.pointer.y, -7);

    auto wheel = InputEvent(CoreEvent::IET_MOUSE_WHEEL, &mouse, 0);
    wheel.payload.input.pointer.wheelDelta = 1.5f;
    mouse.OnEvent(wheel);
    wheel.payload.input.pointer.wheelDelta = -0.25f;
    mouse.OnEvent(wheel);
    // Wheel steps add up between updates, 1.5 - 0.25 = 1.25, and Update sets the sum back to 0.
    EXPECT_FLOAT_EQ(mouse.GetWheel(), 1.25f);
    EXPECT_EQ(wheel.payload.input.pointer.x, 120);
    manager.Update();
    EXPECT_EQ(mouse.GetWheel(), 0.0f);
    EXPECT_EQ(mouse.GetButtons().At(2)->state, 0xC000);
}

TEST_F(InputDeviceTest, KeyEventsMoveKeysAndReceiveTheModifierBits) {
    bkf::Keyboard keyboard(&manager);
    // Keys 86 and 87 give the value 1, 89 gives 2, and 92 and 93 give 4. Key 90 lies right beside
    // 89 and gives nothing.
    struct Case {
        int heldKey; // -1 for none
        uint32_t modifiers;
    } const cases[] = {{-1, 0}, {86, 1}, {87, 1}, {89, 2}, {92, 4}, {93, 4}, {90, 0}};
    for (const Case& c : cases) {
        if (c.heldKey >= 0) {
            auto hold = InputEvent(CoreEvent::IET_KEY_PRESSED, &keyboard, 0);
            hold.payload.input.key.key = c.heldKey;
            keyboard.OnEvent(hold);
        }
        auto press = InputEvent(CoreEvent::IET_KEY_PRESSED, &keyboard, 77); // the index is not used
        press.payload.input.key.key = 10;
        // Key 10 is pressed again in each round without a release; the repeated press is still
        // accepted and the key stays down.
        EXPECT_TRUE(keyboard.OnEvent(press));
        EXPECT_EQ(press.payload.input.key.modifiers, c.modifiers) << c.heldKey;
        EXPECT_TRUE(keyboard.GetButtons().At(10)->IsDown());
        if (c.heldKey >= 0) {
            // The held key is released before the next case, or its modifier bit would be added to
            // that case's expected value.
            auto release = InputEvent(CoreEvent::IET_KEY_RELEASED, &keyboard, 0);
            release.payload.input.key.key = c.heldKey;
            keyboard.OnEvent(release);
            EXPECT_FALSE(keyboard.GetButtons().At(static_cast<uint32_t>(c.heldKey))->IsDown());
        }
    }
    EXPECT_EQ(bkf::Keyboard::GetKeyChar(10), 'a');
    EXPECT_EQ(bkf::Keyboard::GetKeyChar(60), '4');
    EXPECT_EQ(bkf::Keyboard::GetKeyChar(79), '=');
    // Keys 79 and 80 lie on either side of a boundary: the first still has a character, the second
    // gives the null character.
    EXPECT_EQ(bkf::Keyboard::GetKeyChar(80), '\0');
    EXPECT_EQ(bkf::Keyboard::GetKeyChar(96), '\0');
}

TEST_F(InputDeviceTest, ThePhoneControllerTakesGamepadEvents) {
    bkf::IPhoneController phone(&manager);
    auto in = InputEvent(CoreEvent::IET_GAMEPAD_CURSOR_IN, &phone, 3);
    in.payload.input.pointer.x = 5;
    in.payload.input.pointer.y = 6;
    phone.OnEvent(in);
    EXPECT_TRUE(phone.GetCursors().At(3)->IsInside());

    auto out = InputEvent(CoreEvent::IET_GAMEPAD_CURSOR_OUT, &phone, 3);
    phone.OnEvent(out);
    EXPECT_FALSE(phone.GetCursors().At(3)->IsInside());
    // The event for leaving carried no position, so it receives the one from the earlier entering
    // event.
    EXPECT_EQ(out.payload.input.pointer.x, 5);
    EXPECT_EQ(out.payload.input.pointer.y, 6);

    auto button = InputEvent(CoreEvent::IET_GAMEPAD_BUTTON_PRESSED, &phone, 1);
    phone.OnEvent(button);
    EXPECT_EQ(phone.GetButtons().At(1)->state, 0x8001);

    auto tilt = InputEvent(CoreEvent::IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED, &phone, 0);
    tilt.payload.input.sensor.x = 0.5f;
    tilt.payload.input.sensor.y = -1.0f;
    tilt.payload.input.sensor.z = 0.25f;
    phone.OnEvent(tilt);
    EXPECT_EQ(phone.GetAccelerometer().y, -1.0f);
    auto spin = InputEvent(CoreEvent::IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED, &phone, 0);
    spin.payload.input.sensor.z = 3.0f;
    phone.OnEvent(spin);
    EXPECT_EQ(phone.GetGyroscope().z, 3.0f);

    auto touch = InputEvent(CoreEvent::IET_TOUCHPAD_BEGAN, &phone, 0);
    touch.payload.input.touch.touchId = 9;
    touch.payload.input.touch.x = 11;
    touch.payload.input.touch.y = 12;
    EXPECT_TRUE(phone.OnEvent(touch));
    // The event's index chose the pad; the touch itself is found as the pad's first active slot.
    EXPECT_EQ(phone.GetTouchPads().At(0)->GetActiveSlot(0).start.y, 12);
}

TEST_F(InputDeviceTest, AnIndexPastTheEndUsesTheLastElementAndAnEmptyListDropsTheChange) {
    // The reports appear while debug output is on. The switch is shared by the whole process, so
    // the earlier setting is kept and put back below.
    const bool previous = bkf::SetDebugOutputEnabled(true);
    bkf::IPhoneController phone(&manager);
    ::testing::internal::CaptureStdout();
    phone.SetButton(7, true);  // four buttons: the last stands in
    phone.SetButton(-1, true); // reported once for buttons only
    auto stick = InputEvent(CoreEvent::IET_GAMEPAD_SENSOR_STICK_CHANGED, &phone, 0);
    stick.payload.input.stick.x = 1;
    phone.OnEvent(stick); // no sticks at all: nothing to change
    const std::string output = ::testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(previous);

    // Index 7 ends up on button 3, the last of four. The count is 1, since a press of a button
    // that is already down is not counted again.
    EXPECT_EQ(phone.GetButtons().At(3)->state, 0x8001);
    EXPECT_EQ(phone.GetSticks().GetCount(), 0);
    // One report for the buttons (the second bad index is not reported again), one for the sticks.
    const std::string report = "include/bkf/input/inputDevice(230): operator[] - idx >= mNum\n";
    EXPECT_EQ(output, report + report);

    // A plain gamepad has no primitives: every indexed change is dropped.
    bkf::Gamepad pad(&manager);
    pad.SetButton(0, true);
    pad.SetCursor(0, true, 1, 1);
    auto touch = InputEvent(CoreEvent::IET_TOUCHPAD_BEGAN, &pad, 0);
    // OnEvent returns true although the change is dropped, so its result does not tell whether the
    // device changed; HasChanged does.
    EXPECT_TRUE(pad.OnEvent(touch));
    EXPECT_FALSE(manager.HasChanged(&pad));
}

TEST(InputDeviceType, EachKindHasATaggedDescriptor) {
    const bkf::InputDeviceType& base = bkf::InputDeviceType::Of(bkf::InputDeviceKind::InputDevice);
    EXPECT_STREQ(base.name, "InputDevice");
    EXPECT_EQ(base.link, nullptr);
    EXPECT_EQ(base.tag, 0x72747469u);
    bkf::InputManager manager;
    struct Case {
        const bkf::InputDevice* device;
        const char* name;
    } const cases[] = {
        {manager.GetKeyboard(), "Keyboard"},
        {manager.GetMouse(), "Mouse"},
        {manager.GetGamepad(), "IPhoneController"},
    };
    for (const Case& c : cases) {
        const bkf::InputDeviceType& type = c.device->GetDeviceType();
        EXPECT_STREQ(type.name, c.name);
        // A derived kind's link points to its own descriptor, while the base's link is null.
        EXPECT_EQ(type.link, &type);
        EXPECT_EQ(c.device->Query(), 0);
    }
    // These two are looked up by kind, as none of the manager's devices above reports them.
    EXPECT_STREQ(bkf::InputDeviceType::Of(bkf::InputDeviceKind::PSP2Controller).name, "PSP2Controller");
    EXPECT_STREQ(bkf::InputDeviceType::Of(bkf::InputDeviceKind::Gamepad).name, "Gamepad");
}

} // namespace
