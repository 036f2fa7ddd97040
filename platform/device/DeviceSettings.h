#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform::device {

// What the device reports about itself. The defaults describe an iPhone 4 class device.
struct DeviceSettings {
    // The hardware model identifier ("hw.machine").
    std::string machine = "iPhone3,1";
    // The operating system version text.
    std::string systemVersion = "6.1.3";
    // The device model text: "iPhone", "iPod touch" or "iPad".
    std::string model = "iPhone";
    // The user's languages in order of preference (user default "AppleLanguages").
    std::vector<std::string> languages{"en"};
    // The country of the user's locale, two letters; empty for none.
    std::string countryCode = "US";
    // Whether the peer-to-peer session class exists.
    bool peerSessionAvailable = true;
    // Whether the device has a camera for the image picker.
    bool cameraAvailable = true;
    // The name the user gave the device; empty: the machine's host name.
    std::string deviceName;
    // File-system path of the application bundle; empty while the application has not laid out
    // its sandbox.
    std::string bundlePath;
};

DeviceSettings GetDeviceSettings();
void SetDeviceSettings(const DeviceSettings& settings);
// Back to the defaults (tests).
void ResetDeviceSettings();

// Reads a named system value the way the system's control interface does: with value null only
// the size (the text and its terminating zero) is written to *size; otherwise the value is copied
// when *size holds it and *size becomes the bytes copied. Answers 0, or -1 for an unknown name or a
// too small buffer. Known names: "hw.machine".
int SystemControlByName(const char* name, void* value, size_t* size);

} // namespace platform::device
