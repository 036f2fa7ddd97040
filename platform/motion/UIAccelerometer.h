#pragma once

#include <mutex>

namespace platform::motion {

// One accelerometer sample, in g.
struct UIAcceleration {
    double timestamp = 0.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class UIAccelerometer;

// Receives the accelerometer's samples on the thread that delivers them (the main thread).
class UIAccelerometerDelegate {
public:
    virtual ~UIAccelerometerDelegate() = default;
    virtual void accelerometerDidAccelerate(UIAccelerometer& accelerometer, const UIAcceleration& acceleration) = 0;
};

// The device's one accelerometer. Samples come from outside (the input script, tests) through
// deliverAcceleration; the delegate hears each of them. Once setDelegate returns, the previous
// delegate is no longer called.
class UIAccelerometer {
public:
    static UIAccelerometer& sharedAccelerometer();

    void setDelegate(UIAccelerometerDelegate* delegate);
    UIAccelerometerDelegate* delegate() const;
    // Seconds between samples.
    void setUpdateInterval(double seconds);
    double updateInterval() const;

    // Hands the sample to the delegate, when there is one.
    void deliverAcceleration(const UIAcceleration& acceleration);

private:
    mutable std::recursive_mutex m_mutex; // a delegate may change the delegate while it is called
    UIAccelerometerDelegate* m_delegate = nullptr;
    double m_updateInterval = 0.0;
};

} // namespace platform::motion
