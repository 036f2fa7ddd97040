/*
 * Derives the sandbox paths from a single stored string, the bundlePath in the device settings.
 * setSandboxDirectory writes it and the getters read it afresh on each call, so the NSBundle
 * object itself holds no state.
 */
#include "platform/app/NSBundle.h"

#include "platform/device/DeviceSettings.h"

#include <filesystem>

namespace platform::app {

NSBundle& NSBundle::mainBundle() {
    static NSBundle bundle;
    return bundle;
}

void NSBundle::setSandboxDirectory(const std::string& root) {
    device::DeviceSettings settings = device::GetDeviceSettings();
    settings.bundlePath.clear();
    if (!root.empty()) {
        std::error_code error;
        std::string text = std::filesystem::absolute(root, error).lexically_normal().string();
        // Normalizing keeps a trailing slash, so "/tmp/box/" becomes "/tmp/box" here; the size
        // test spares a lone "/".
        while (text.size() > 1 && text.back() == '/') {
            text.pop_back();
        }
        settings.bundlePath = (text == "/" ? std::string() : text) + "/" + kBundleName;
    }
    device::SetDeviceSettings(settings);
}

std::string NSBundle::sandboxDirectory() {
    const std::string bundle = mainBundle().bundlePath();
    const std::size_t slash = bundle.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    // For "/Vesk3.app" the slash is at 0, and substr would give the empty string that means no
    // sandbox.
    return slash == 0 ? std::string("/") : bundle.substr(0, slash);
}

std::string NSBundle::bundlePath() const {
    return device::GetDeviceSettings().bundlePath;
}

std::string NSBundle::executablePath() const {
    const std::string bundle = bundlePath();
    return bundle.empty() ? bundle : bundle + "/" + kExecutableName;
}

std::string NSHomeDirectory() {
    return NSBundle::sandboxDirectory();
}

} // namespace platform::app
