#pragma once

#include "bkf/input/AccelerometerDelegate.h"
#include "bkf/input/IPhoneController.h"
#include "bkf/input/ImplBase.h"
#include "bkf/input/Keyboard.h"
#include "bkf/input/Mouse.h"

#include <atomic>
#include <functional>
#include <set>

namespace bkf {

// The application's input devices (one keyboard, one mouse, the phone controller) and the set of
// devices that changed since the last update. Devices change while the application's events are
// dispatched; Update rolls the changed ones over once per frame, before that dispatch.
class InputManager {
public:
    // The platform part: the devices and the accelerometer's delegate.
    class Impl : public input::ImplBase {
    public:
        static constexpr double kDefaultAccelerometerInterval = 0.1;

        explicit Impl(InputManager* owner);
        ~Impl() override;

        // On: the delegate takes the accelerometer's samples at the interval; off: the accelerometer
        // has no delegate. The flag is kept either way.
        void SetAccelerometer(bool on, double intervalSeconds) override;

        bool IsAccelerometerOn() const { return m_accelerometerOn.load(std::memory_order_acquire); }
        Keyboard& GetKeyboard() { return m_keyboard; }
        Mouse& GetMouse() { return m_mouse; }
        IPhoneController& GetPhoneController() { return m_phoneController; }

        // The platform part whose phone controller the accelerometer's samples go to.
        static Impl* GetCurrent() { return s_current.load(std::memory_order_acquire); }

    private:
        static std::atomic<Impl*> s_current;

        std::atomic<bool> m_accelerometerOn{false};
        Keyboard m_keyboard;
        Mouse m_mouse;
        IPhoneController m_phoneController;
        AccelerometerDelegate m_accelerometerDelegate;
    };

    InputManager();
    virtual ~InputManager() = default;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Rolls over every device that changed, empties the set, then the platform part's end hook.
    void Update();
    // The device joins the changed set (once).
    void MarkChanged(InputDevice* device) { m_changed.insert(device); }
    bool HasChanged(const InputDevice* device) const { return m_changed.count(device) != 0; }

    // There is one device of each kind: the number is not used.
    Keyboard* GetKeyboard(int /*number*/ = 0) { return &m_impl.GetKeyboard(); }
    Mouse* GetMouse(int /*number*/ = 0) { return &m_impl.GetMouse(); }
    Gamepad* GetGamepad(int /*number*/ = 0) { return &m_impl.GetPhoneController(); }
    int GetKeyboardIndex(const InputDevice* /*device*/) const { return 0; }
    int GetMouseIndex(const InputDevice* /*device*/) const { return 0; }
    int GetGamepadIndex(const InputDevice* /*device*/) const { return 0; }

    Impl& GetImpl() { return m_impl; }

private:
    std::set<InputDevice*, std::less<>> m_changed; // ordered by address
    Impl m_impl;
};

// Queues a touch event (214 began, 215 moved, 216 ended) for the device's touch pad. Nothing is
// queued when the device has no touch pad of that index. With the convert flag the position (in
// points) goes through the application's touch-to-screen conversion; without it each coordinate is
// cut to 16 bits.
void PostTouchpadEvent(InputDevice* device, int touchPad, int type, int32_t touchId, float x, float y, bool convert);
// Queues an accelerometer event (212, primitive 0).
void PostAccelerometerEvent(InputDevice* device, float x, float y, float z);

} // namespace bkf
