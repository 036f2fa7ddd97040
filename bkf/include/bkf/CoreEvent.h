#pragma once

#include <cstddef>
#include <cstdint>

namespace bkf {

class InputDevice;

// The framework's event records and their built-in type ids.
struct CoreEvent {
    enum Type : uint16_t {
        AET_ORIENTATION = 100,
        AET_SYSTEM = 101,
        AET_DISPLAY = 102,
        IET_MOUSE_BTN_DOWN = 200,
        IET_MOUSE_BTN_UP = 201,
        IET_MOUSE_MOVED = 202,
        IET_MOUSE_WHEEL = 203,
        IET_KEY_PRESSED = 204,
        IET_KEY_RELEASED = 205,
        IET_GAMEPAD_BUTTON_PRESSED = 206,
        IET_GAMEPAD_BUTTON_RELEASED = 207,
        IET_GAMEPAD_CURSOR_IN = 208,
        IET_GAMEPAD_CURSOR_MOVED = 209,
        IET_GAMEPAD_CURSOR_OUT = 210,
        IET_GAMEPAD_SENSOR_STICK_CHANGED = 211,
        IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED = 212,
        IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED = 213,
        IET_TOUCHPAD_BEGAN = 214,
        IET_TOUCHPAD_MOVED = 215,
        IET_TOUCHPAD_ENDED = 216,
    };

    // Flag value of a copy that went through the queue; senders write 0.
    static constexpr uint16_t kQueuedFlag = 2;

    // Codes of AET_SYSTEM.
    enum SystemCode : int32_t {
        kBecameActive = 1,
        kWillResignActive = 2,
        kWillTerminate = 3,
        kEnteredBackground = 4,
        kWillEnterForeground = 5,
        kMemoryWarning = 6,
    };

    // Codes of AET_ORIENTATION.
    enum DeviceOrientation : int32_t {
        kOrientationNone = -1,
        kPortrait = 0,
        kPortraitUpsideDown = 1,
        kLandscapeLeft = 2,
        kLandscapeRight = 3,
        kFaceUp = 4,
        kFaceDown = 5,
    };

    // Actions of AET_DISPLAY.
    enum DisplayAction : uint8_t {
        kConnecting = 0,
        kConnected = 1,
        kDisconnecting = 2,
        kDisconnected = 3,
        kResized = 4
    };

    static constexpr int kMaxDisplayModes = 16;

    struct DisplayMode {
        uint16_t width;
        uint16_t height;
    };

    // AET_DISPLAY: the modes, then the selected index, the display number (1 the second display,
    // 17 on the notice sent ahead of a queued copy), the number of modes listed and the action.
    struct DisplayPayload {
        DisplayMode modes[kMaxDisplayModes];
        uint8_t selectedMode;
        uint8_t display;
        uint8_t modeCount;
        uint8_t action;
    };

    // Input types 200 to 216, right after the record's type and flags: the originating device, the
    // time in milliseconds and the index of the primitive, then the type's own fields. Packed, so
    // that the fields sit at the offsets the registered record sizes count with.
    struct __attribute__((packed)) InputPayload {
        InputDevice* device;
        uint64_t time;
        int32_t index;
        union __attribute__((packed)) {
            // 200 to 203 and 208 to 210: a position; 203 adds the wheel's delta.
            struct __attribute__((packed)) {
                int16_t x;
                int16_t y;
                float wheelDelta;
            } pointer;
            // 204, 205: the key's number and the modifier bits the keyboard writes.
            struct __attribute__((packed)) {
                int32_t key;
                uint32_t modifiers;
            } key;
            // 211: the stick's values as received.
            struct __attribute__((packed)) {
                int32_t x;
                int32_t y;
            } stick;
            // 212, 213: the sensor's three components.
            struct __attribute__((packed)) {
                float x;
                float y;
                float z;
            } sensor;
            // 214 to 216: the touch's identity and position.
            struct __attribute__((packed)) {
                int32_t touchId;
                int16_t x;
                int16_t y;
            } touch;
        };
    };

    // One event: a type id, flags and the type's fields, 128 bytes in all.
    struct DataType {
        uint16_t type = 0;
        uint16_t flags = 0;
        union Payload {
            int32_t code; // AET_ORIENTATION and AET_SYSTEM
            DisplayPayload display;
            InputPayload input;
            uint8_t bytes[124];
        } payload{.bytes = {}}; // all 124 bytes zero: "{}" would zero only the first member
    };

    // Record sizes (header included) of the built-in types. The input types carry a pointer-wide
    // originating device and a 64-bit time stamp after the header.
    static constexpr int kHeaderSize = 4;
    static constexpr int kCodeRecordSize = 8;
    static constexpr int kDisplayRecordSize = kHeaderSize + static_cast<int>(sizeof(DisplayPayload));
    static constexpr int kInputHeaderSize = kHeaderSize + static_cast<int>(sizeof(void*)) + 8;

    static DataType MakeSystemEvent(int32_t code) {
        DataType event;
        event.type = AET_SYSTEM;
        event.payload.code = code;
        return event;
    }
    static DataType MakeOrientationEvent(int32_t orientation) {
        DataType event;
        event.type = AET_ORIENTATION;
        event.payload.code = orientation;
        return event;
    }
};

static_assert(sizeof(CoreEvent::DataType) == 128, "framework event records are 128 bytes");
static_assert(offsetof(CoreEvent::DataType, payload) == CoreEvent::kHeaderSize);
static_assert(CoreEvent::kDisplayRecordSize == 72);
static_assert(CoreEvent::kHeaderSize + offsetof(CoreEvent::InputPayload, index) == CoreEvent::kInputHeaderSize,
              "the primitive index follows the input header");
static_assert(sizeof(CoreEvent::InputPayload) == CoreEvent::kInputHeaderSize - CoreEvent::kHeaderSize + 16);

} // namespace bkf
