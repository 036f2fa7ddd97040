#pragma once

#include <string>

namespace platform::app {

enum class UIUserInterfaceIdiom : int { Phone = 0, Pad = 1 };

// The physical orientation of the device.
enum class UIDeviceOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

// The device's system version and interface idiom, read from the device stand-in's settings
// (platform::device::DeviceSettings: its system version, its model, "iPad" for the pad idiom, and its name).
// The device's physical orientation comes from the input script or a test; while notifications are
// generated, each change posts the orientation notification (platform::net::NotificationCenter).
class UIDevice {
public:
    static constexpr const char* kOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

    static UIDevice& currentDevice();

    UIDeviceOrientation orientation() const { return m_orientation; }
    // Records the orientation and, while notifications are generated, posts the notification.
    void setOrientation(UIDeviceOrientation orientation);
    // Calls nest: notifications are generated while begins outnumber ends.
    void beginGeneratingDeviceOrientationNotifications() { ++m_orientationNotifications; }
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const { return m_orientationNotifications > 0; }

    std::string systemVersion() const;
    UIUserInterfaceIdiom userInterfaceIdiom() const;
    // The device's name: the settings' name, else this machine's host name ("iPhone" when it has none).
    std::string name() const;
    void setName(const std::string& name);

    void setSystemVersion(const std::string& version);
    // The model becomes "iPad" or "iPhone".
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom);
    // Back to the default system version, model and orientation, without notifications.
    void reset();

    // Numeric comparison of dotted versions ("3.10" > "3.2"): -1, 0 or 1.
    static int compareVersions(const std::string& a, const std::string& b);

private:
    UIDeviceOrientation m_orientation = UIDeviceOrientation::Portrait;
    int m_orientationNotifications = 0;
};

} // namespace platform::app
