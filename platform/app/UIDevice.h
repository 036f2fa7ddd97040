#pragma once

#include <string>

namespace platform::app {

enum class UIUserInterfaceIdiom : int { Phone = 0, Pad = 1 };

// The device's system version and interface idiom, read from the device stand-in's settings
// (platform::device::DeviceSettings: its system version, and its model, "iPad" for the pad idiom).
class UIDevice {
public:
    static UIDevice& currentDevice();

    std::string systemVersion() const;
    UIUserInterfaceIdiom userInterfaceIdiom() const;

    void setSystemVersion(const std::string& version);
    // The model becomes "iPad" or "iPhone".
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom);
    // Back to the default system version and model.
    void reset();

    // Numeric comparison of dotted versions ("3.10" > "3.2"): -1, 0 or 1.
    static int compareVersions(const std::string& a, const std::string& b);
};

} // namespace platform::app
