#pragma once

#include "bkf/CoreEvent.h"
#include "bkf/input/AnalogicStick.h"
#include "bkf/input/Cursor.h"
#include "bkf/input/SimpleButton.h"
#include "bkf/input/TouchPad.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace bkf {

class InputManager;

// The kinds of input device, in the order of their type descriptors.
enum class InputDeviceKind : int {
    InputDevice,
    Keyboard,
    Mouse,
    Gamepad,
    Ps3Controller,
    XboxController,
    OpenKodeController,
    WiiExtension,
    WiiNunchuk,
    WiiClassicController,
    WiiRemote,
    DsController,
    IPhoneController,
    OspController,
    GameCubeController,
    PlaybookController,
    SdlController,
    CTRController,
    PSP2Controller,
    Count
};

// A kind's static type descriptor: the tag 'rtti', a link (none for the base kind, the descriptor
// itself for every other kind) and the kind's name.
struct InputDeviceType {
    static constexpr uint32_t kTag = (uint32_t{'r'} << 24) | (uint32_t{'t'} << 16) | (uint32_t{'t'} << 8) | 'i';

    uint32_t tag;
    const InputDeviceType* link;
    const char* name;

    static const InputDeviceType& Of(InputDeviceKind kind);
};

// Reports an index at or past the end of a primitive list, once per kind of primitive.
void ReportBadPrimitiveIndex(std::atomic<bool>& reported);

// The base of every input device: its buttons, sticks, cursors and touch pads, accelerometer and
// gyroscope. Devices change only on the thread that dispatches the application's events.
class InputDevice {
public:
    template <class Primitive> class InputPrimitiveArray {
    public:
        InputPrimitiveArray() = default;
        explicit InputPrimitiveArray(int count) : m_elements(static_cast<std::size_t>(count)) {}

        int GetCount() const { return static_cast<int>(m_elements.size()); }

        // An index at or past the count is reported (once for each kind of primitive) and the last
        // element stands in; a list without elements has nothing to stand in, so the answer is null.
        Primitive* At(uint32_t index) {
            if (index >= m_elements.size()) {
                static std::atomic<bool> reported{false};
                ReportBadPrimitiveIndex(reported);
                return m_elements.empty() ? nullptr : &m_elements.back();
            }
            return &m_elements[index];
        }
        const Primitive* At(uint32_t index) const { return const_cast<InputPrimitiveArray*>(this)->At(index); }

        Primitive* begin() { return m_elements.data(); }
        Primitive* end() { return m_elements.data() + m_elements.size(); }
        const Primitive* begin() const { return m_elements.data(); }
        const Primitive* end() const { return m_elements.data() + m_elements.size(); }

    private:
        std::vector<Primitive> m_elements;
    };

    struct Vector3 {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    // A null manager means the application's.
    explicit InputDevice(InputManager* manager = nullptr);
    virtual ~InputDevice() = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Virtual operations in the framework's slot order.
    virtual const InputDeviceType& GetDeviceType() const;
    // Ends the frame: buttons and cursors keep only whether they are down or inside now.
    virtual void RollOver();
    virtual int Query() const { return 0; }
    // Takes one input event before the receivers see it; true lets it go on to them.
    virtual bool OnEvent(CoreEvent::DataType& event);

    // The button goes down (counting a press) or up; the manager learns that the device changed.
    void SetButton(uint32_t button, bool down);
    void SetCursor(uint32_t cursor, bool inside, int16_t x, int16_t y);
    // Adds this device to its manager's changed set.
    void NotifyChanged();

    InputPrimitiveArray<SimpleButton>& GetButtons() { return m_buttons; }
    InputPrimitiveArray<AnalogicStick>& GetSticks() { return m_sticks; }
    InputPrimitiveArray<Cursor>& GetCursors() { return m_cursors; }
    InputPrimitiveArray<TouchPad>& GetTouchPads() { return m_touchPads; }
    const InputPrimitiveArray<SimpleButton>& GetButtons() const { return m_buttons; }
    const InputPrimitiveArray<AnalogicStick>& GetSticks() const { return m_sticks; }
    const InputPrimitiveArray<Cursor>& GetCursors() const { return m_cursors; }
    const InputPrimitiveArray<TouchPad>& GetTouchPads() const { return m_touchPads; }
    const Vector3& GetAccelerometer() const { return m_accelerometer; }
    const Vector3& GetGyroscope() const { return m_gyroscope; }
    InputManager* GetManager() const { return m_manager; }

protected:
    InputPrimitiveArray<SimpleButton> m_buttons;
    InputPrimitiveArray<AnalogicStick> m_sticks;
    InputPrimitiveArray<Cursor> m_cursors;
    InputPrimitiveArray<TouchPad> m_touchPads;
    Vector3 m_accelerometer;
    Vector3 m_gyroscope;
    InputManager* m_manager;
};

} // namespace bkf
