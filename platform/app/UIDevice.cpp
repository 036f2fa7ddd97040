/*
 * Answers queries about the device from the shared device settings, and holds the orientation and
 * its notification count in the one UIDevice object. Each settings change reads the whole
 * structure, alters its own fields and writes it back, so the remaining fields keep their values.
 */
#include "platform/app/UIDevice.h"

#include "platform/device/DeviceSettings.h"
#include "platform/net/NotificationCenter.h"

#include <unistd.h>

#include <cstdlib>

namespace platform::app {

UIDevice& UIDevice::currentDevice() {
    static UIDevice device;
    return device;
}

std::string UIDevice::systemVersion() const {
    return device::GetDeviceSettings().systemVersion;
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "iPad2,1" counts as a pad.
    return device::GetDeviceSettings().model.rfind("iPad", 0) == 0 ? UIUserInterfaceIdiom::Pad
                                                                   : UIUserInterfaceIdiom::Phone;
}

std::string UIDevice::name() const {
    const std::string named = device::GetDeviceSettings().deviceName;
    if (!named.empty()) {
        return named;
    }
    // Zero-filled, with one byte withheld from gethostname, so the name stays terminated even if
    // it is cut short.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') {
        return "iPhone";
    }
    return host;
}

void UIDevice::setName(const std::string& name) {
    device::DeviceSettings settings = device::GetDeviceSettings();
    settings.deviceName = name;
    device::SetDeviceSettings(settings);
}

void UIDevice::setSystemVersion(const std::string& version) {
    device::DeviceSettings settings = device::GetDeviceSettings();
    settings.systemVersion = version;
    device::SetDeviceSettings(settings);
}

void UIDevice::setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) {
    device::DeviceSettings settings = device::GetDeviceSettings();
    settings.model = idiom == UIUserInterfaceIdiom::Pad ? "iPad" : "iPhone";
    device::SetDeviceSettings(settings);
}

void UIDevice::reset() {
    const device::DeviceSettings defaults;
    device::DeviceSettings settings = device::GetDeviceSettings();
    settings.systemVersion = defaults.systemVersion;
    settings.model = defaults.model;
    settings.deviceName = defaults.deviceName;
    device::SetDeviceSettings(settings);
    m_orientation = UIDeviceOrientation::Portrait;
    m_orientationNotifications = 0;
}

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
    // Stored before posting, so an observer that reads orientation() sees the new value.
    m_orientation = orientation;
    if (isGeneratingDeviceOrientationNotifications()) {
        net::NotificationCenter::defaultCenter().postNotification(kOrientationDidChangeNotification, this);
    }
}

void UIDevice::endGeneratingDeviceOrientationNotifications() {
    // An end without a begin is ignored. A negative count would swallow the next begin and keep
    // notifications off.
    if (m_orientationNotifications > 0) {
        --m_orientationNotifications;
    }
}

// Walks both strings part by part and decides at the first difference: for "3.10" and "3.2" the 3s
// match, then 10 against 2 gives 1. A string that has run out reads as 0, so "4" equals "4.0".
int UIDevice::compareVersions(const std::string& a, const std::string& b) {
    const char* left = a.c_str();
    const char* right = b.c_str();
    while (*left != '\0' || *right != '\0') {
        char* leftEnd = nullptr;
        char* rightEnd = nullptr;
        const long leftPart = std::strtol(left, &leftEnd, 10);
        const long rightPart = std::strtol(right, &rightEnd, 10);
        if (leftPart != rightPart) {
            return leftPart < rightPart ? -1 : 1;
        }
        left = *leftEnd == '.' ? leftEnd + 1 : leftEnd;
        right = *rightEnd == '.' ? rightEnd + 1 : rightEnd;
        // Also reached when both strings end after equal last numbers. Going on requires a dot
        // stepped over in at least one string; without this exit, equal trailing text such as "b"
        // would loop forever.
        if (left == leftEnd && right == rightEnd) {
            break; // neither advanced: trailing text that is not a number
        }
    }
    return 0;
}

} // namespace platform::app
