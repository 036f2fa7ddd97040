/*
 * Owns the keyboard, mouse and phone controller and turns accelerometer and touch input into
 * events for the application's event manager. Samples arrive through a delegate, which finds the
 * current Impl through a shared atomic pointer. Devices that report a change are collected, and
 * Update rolls each over once the frame's state has been read.
 */
#include "bkf/input/InputManager.h"

#include "bkf/App.h"
#include "bkf/Clock.h"

#include <cmath>
#include <cstdint>

namespace bkf {

std::atomic<InputManager::Impl*> InputManager::Impl::s_current{nullptr};

namespace {

// The platform's accelerometer exists on every device this runs on.
platform::motion::UIAccelerometer& Accelerometer() {
    return platform::motion::UIAccelerometer::sharedAccelerometer();
}

// A coordinate cut to 16 bits the way an integer conversion does, without undefined behaviour for
// values outside the integer range (those, and NaN, give 0).
int16_t TruncateTo16(float value) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // here. In range, 70000.7 becomes 70000 and then 4464, the low 16 bits.
    if (!(std::fabs(value) < 2147483648.0f)) {
        return 0;
    }
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(value))));
}

CoreEvent::DataType MakeInputEvent(int type, InputDevice* device, int32_t index) {
    CoreEvent::DataType event;
    event.type = static_cast<uint16_t>(type);
    event.flags = 0;
    event.payload.input.device = device;
    event.payload.input.time = GetMilliseconds();
    event.payload.input.index = index;
    return event;
}

void Post(const CoreEvent::DataType& event) {
    // Without an application the event is dropped.
    if (App* app = App::GetInstance()) {
        app->GetEventManager().PostEvent(event);
    }
}

} // namespace

InputManager::Impl::Impl(InputManager* owner)
    : m_keyboard(owner), m_mouse(owner), m_phoneController(owner) {
    // The newest Impl becomes the current one, replacing an earlier one.
    s_current.store(this, std::memory_order_release);
    Accelerometer().setDelegate(&m_accelerometerDelegate);
    Accelerometer().setUpdateInterval(kDefaultAccelerometerInterval);
    m_accelerometerOn.store(true, std::memory_order_release);
}

InputManager::Impl::~Impl() {
    // Once the delegate is cleared no sample reaches this part any more.
    if (Accelerometer().delegate() == &m_accelerometerDelegate) {
        Accelerometer().setDelegate(nullptr);
    }
    m_accelerometerOn.store(false, std::memory_order_release);
    Impl* self = this;
    // Clears the pointer only while it names this object; a newer Impl that has taken over stays
    // current.
    s_current.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

// The interval matters only when switching on. The flag is kept beside the delegate because
// accelerometerDidAccelerate tests it and drops samples while it is false.
void InputManager::Impl::SetAccelerometer(bool on, double intervalSeconds) {
    if (on) {
        Accelerometer().setDelegate(&m_accelerometerDelegate);
        Accelerometer().setUpdateInterval(intervalSeconds);
    } else {
        Accelerometer().setDelegate(nullptr);
    }
    m_accelerometerOn.store(on, std::memory_order_release);
}

InputManager::InputManager() : m_impl(this) {}

void InputManager::Update() {
    // RollOver must not mark devices as changed, since that could alter m_changed during this
    // walk. Clearing the list afterwards leaves only devices with new changes for the next update.
    for (InputDevice* device : m_changed) {
        device->RollOver();
    }
    m_changed.clear();
    m_impl.OnUpdateEnd();
}

void AccelerometerDelegate::accelerometerDidAccelerate(platform::motion::UIAccelerometer& /*accelerometer*/,
                                                       const platform::motion::UIAcceleration& acceleration) {
    InputManager::Impl* current = InputManager::Impl::GetCurrent();
    if (current == nullptr || !current->IsAccelerometerOn()) {
        return;
    }
    PostAccelerometerEvent(&current->GetPhoneController(), static_cast<float>(acceleration.x),
                           static_cast<float>(acceleration.y), static_cast<float>(acceleration.z));
}

void PostTouchpadEvent(InputDevice* device, int touchPad, int type, int32_t touchId, float x, float y, bool convert) {
    // The pad index is checked here, before the event is built, so a touch for a pad the device
    // does not have is never queued.
    if (device == nullptr || touchPad < 0 || touchPad >= device->GetTouchPads().GetCount()) {
        return;
    }
    CoreEvent::DataType event = MakeInputEvent(type, device, touchPad);
    event.payload.input.touch.touchId = touchId;
    App* app = App::GetInstance();
    // With convert set, the application maps the touch to screen coordinates. Otherwise, or when
    // there is no application, the raw values are cut to 16 bits.
    if (convert && app != nullptr) {
        const Point16 screen = app->TouchToScreen(PointF{x, y});
        event.payload.input.touch.x = screen.x;
        event.payload.input.touch.y = screen.y;
    } else {
        event.payload.input.touch.x = TruncateTo16(x);
        event.payload.input.touch.y = TruncateTo16(y);
    }
    Post(event);
}

void PostAccelerometerEvent(InputDevice* device, float x, float y, float z) {
    // The index is 0 because the accelerometer is a single value of the device, not an element of
    // an array.
    CoreEvent::DataType event = MakeInputEvent(CoreEvent::IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED, device, 0);
    event.payload.input.sensor.x = x;
    event.payload.input.sensor.y = y;
    event.payload.input.sensor.z = z;
    Post(event);
}

} // namespace bkf
