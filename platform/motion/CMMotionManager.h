#pragma once

#include <mutex>
#include <optional>

namespace platform::motion {

// The device's attitude in radians.
struct CMAttitude {
    double roll = 0.0;
    double pitch = 0.0;
    double yaw = 0.0;
};

struct CMDeviceMotion {
    CMAttitude attitude;
};

// The motion sensors. Whether the device has a gyroscope is a setting of the stand-in (on by
// default, as on the devices the game knows); attitude samples come from the input script or a test
// through deliverAttitude and reach every manager whose device-motion updates run. A manager may be
// asked from any thread.
class CMMotionManager {
public:
    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    // The stand-in's settings.
    static void setGyroAvailableOnDevice(bool available);
    static bool gyroAvailableOnDevice();
    // Hands a sample to every manager with device-motion updates running.
    static void deliverAttitude(const CMAttitude& attitude);
    // Managers alive now (tests).
    static int liveManagerCount();

    bool isGyroAvailable() const;
    bool isDeviceMotionAvailable() const { return isGyroAvailable(); }

    void setAccelerometerUpdateInterval(double seconds);
    void setGyroUpdateInterval(double seconds);
    double accelerometerUpdateInterval() const;
    double gyroUpdateInterval() const;

    void startAccelerometerUpdates();
    void stopAccelerometerUpdates();
    void startGyroUpdates();
    void stopGyroUpdates();
    // Device motion runs only on a device with a gyroscope.
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates();
    bool isAccelerometerActive() const;
    bool isGyroActive() const;
    bool isDeviceMotionActive() const;

    // The latest sample since device-motion updates started; none before the first.
    std::optional<CMDeviceMotion> deviceMotion() const;

private:
    void receive(const CMAttitude& attitude);

    mutable std::mutex m_lock;
    double m_accelerometerInterval = 0.0;
    double m_gyroInterval = 0.0;
    bool m_accelerometerActive = false;
    bool m_gyroActive = false;
    bool m_deviceMotionActive = false;
    std::optional<CMDeviceMotion> m_latest;
};

} // namespace platform::motion
