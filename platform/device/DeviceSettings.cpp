/*
 * Holds one process-wide settings object that is read and replaced as a whole under a mutex, and
 * answers the named system query from it. Callers get copies, so a later change does not reach
 * settings they already hold.
 */
#include "platform/device/DeviceSettings.h"

#include <cstring>
#include <mutex>

namespace platform::device {

namespace {

std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

DeviceSettings& currentSettings() {
    static DeviceSettings settings;
    return settings;
}

} // namespace

DeviceSettings GetDeviceSettings() {
    const std::lock_guard<std::mutex> lock(settingsMutex());
    return currentSettings();
}

void SetDeviceSettings(const DeviceSettings& settings) {
    const std::lock_guard<std::mutex> lock(settingsMutex());
    currentSettings() = settings;
}

void ResetDeviceSettings() {
    SetDeviceSettings(DeviceSettings{});
}

int SystemControlByName(const char* name, void* value, size_t* size) {
    if (name == nullptr || size == nullptr || std::strcmp(name, "hw.machine") != 0) {
        return -1;
    }
    const std::string machine = GetDeviceSettings().machine;
    // Counts the terminating zero: "iPhone3,1" has nine characters and needs 10 bytes, so a *size
    // of 9 is refused.
    const size_t needed = machine.size() + 1;
    if (value == nullptr) {
        *size = needed;
        return 0;
    }
    if (*size < needed) {
        return -1;
    }
    std::memcpy(value, machine.c_str(), needed);
    *size = needed;
    return 0;
}

} // namespace platform::device
