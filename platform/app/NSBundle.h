#pragma once

#include <string>

namespace platform::app {

// The sandbox of a run, as on the device: SANDBOX/Vesk3.app (the bundle), SANDBOX/Documents,
// SANDBOX/temp and SANDBOX/Library (user defaults). The application sets it from "--sandbox".
// The bundle path is the device stand-in's (platform::device::DeviceSettings::bundlePath).
class NSBundle {
public:
    static constexpr const char* kBundleName = "Vesk3.app";
    static constexpr const char* kExecutableName = "Vesk3";

    static NSBundle& mainBundle();

    // An absolute sandbox root; the bundle is its "Vesk3.app". An empty root leaves no bundle.
    static void setSandboxDirectory(const std::string& root);
    // The folder that holds the bundle; empty without a bundle.
    static std::string sandboxDirectory();

    // The bundle's absolute path without a trailing separator; empty when no sandbox is set.
    std::string bundlePath() const;
    // The application's executable as the device has it: "Vesk3" inside the bundle; empty without one.
    std::string executablePath() const;
};

// The sandbox root (the platform's home directory of the application).
std::string NSHomeDirectory();

} // namespace platform::app
