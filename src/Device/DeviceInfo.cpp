/*
 * Answers questions about the device from cached globals and the platform's settings. The machine
 * name leads to a model code by way of a table, and the code leads to the processor and memory
 * classes. ClassifyDevice and ReadSystemInfo each fill their own part of the globals, and until
 * they run the getters give the initial values. The model code alone is read on demand.
 */
#include "Device/DeviceInfo.h"

#include "Device/ScreenSize.h"
#include "platform/device/DeviceSettings.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int32_t DeviceCpuClass = 2;
int32_t DeviceMemoryClass = 1;

namespace {

constexpr size_t kMachineNameSize = 64;
constexpr size_t kSystemVersionSize = 128;
constexpr uint32_t kICloudSupportedBit = 0x1;

// Negative means not read yet. An unknown model gives 0, which counts as read, so the system is
// asked only once.
int32_t g_deviceModelCode = -1;
char g_machineName[kMachineNameSize] = "Apple";
int32_t g_deviceFamily = EDF_IPHONE;
uint32_t g_iCloudSupport = kICloudSupportedBit;

// One row of the model table: either an exact name or, with prefix set, the start of a family's
// names.
struct SModelName {
    const char* name;
    int32_t code;
    bool prefix;
};

// Tried in order; the first match wins.
constexpr SModelName kModelNames[] = {
    {"iPhone1,1", 10, false}, {"iPhone1,2", 11, false}, {"iPhone2,1", 12, false}, {"iPhone3,1", 13, false},
    {"iPhone3,3", 13, false}, {"iPhone4,1", 14, false}, {"iPhone", 19, true},     {"iPod1,1", 20, false},
    {"iPod2,1", 21, false},   {"iPod3,1", 22, false},   {"iPod4,1", 23, false},   {"iPod", 29, true},
    {"iPad1,1", 30, false},   {"iPad2,1", 31, false},   {"iPad2,2", 31, false},   {"iPad2,3", 31, false},
    {"iPad2,4", 32, false},   {"iPad3,1", 32, false},   {"iPad3,2", 32, false},   {"iPad3,3", 32, false},
    {"iPad", 39, true},
};

// So "ipad1,1" still gives 30, but "ipad9,9" gives 0 because the "iPad" prefix must match in case.
bool matches(const SModelName& entry, const char* machineName) {
    if (entry.prefix) {
        return std::strncmp(machineName, entry.name, std::strlen(entry.name)) == 0;
    }
    return strcasecmp(machineName, entry.name) == 0;
}

// Reads "hw.machine": first its length, then its value. Empty when either read fails.
void readMachineName() {
    g_machineName[0] = '\0';
    size_t length = 0;
    if (platform::device::SystemControlByName("hw.machine", nullptr, &length) != 0 || length == 0) {
        return;
    }
    std::vector<char> value(length);
    if (platform::device::SystemControlByName("hw.machine", value.data(), &length) != 0) {
        return;
    }
    // At most 63 characters are copied, which leaves room for the terminator.
    const size_t copied = std::min(length, kMachineNameSize - 1);
    std::memcpy(g_machineName, value.data(), copied);
    g_machineName[copied] = '\0';
}

} // namespace

int32_t DeviceModelCodeFromName(const char* machineName) {
    if (machineName == nullptr) {
        return 0;
    }
    // Exact names stand before their family's prefix: "iPhone4,1" gives 14, while "iPhone5,1"
    // falls through to "iPhone" and gives 19. With the prefix first, the exact rows after it would
    // never be reached.
    for (const SModelName& entry : kModelNames) {
        if (matches(entry, machineName)) {
            return entry.code;
        }
    }
    return 0;
}

int32_t CpuClassFromModelCode(int32_t modelCode) {
    switch (modelCode) {
    case 13:
    case 23:
    case 30:
        return 1;
    case 12:
    case 22:
        return 0;
    // Everything not listed, including the unknown code 0, lands in class 2. For example "iPad1,1"
    // has code 30, so its processor class is 1 and its memory class 0.
    default:
        return 2;
    }
}

int32_t MemoryClassFromModelCode(int32_t modelCode) {
    switch (modelCode) {
    case 12:
    case 22:
    case 23:
    case 30:
        return 0;
    case 32:
        return 2;
    default:
        return 1;
    }
}

int32_t GetDeviceModelCode() {
    if (g_deviceModelCode < 0) {
        readMachineName();
        g_deviceModelCode = DeviceModelCodeFromName(g_machineName);
    }
    return g_deviceModelCode;
}

// Does not read the name itself: it is "Apple" until GetDeviceModelCode has run.
const char* GetMachineName() {
    return g_machineName;
}

void ClassifyDevice() {
    const int32_t modelCode = GetDeviceModelCode();
    DeviceCpuClass = CpuClassFromModelCode(modelCode);
    DeviceMemoryClass = MemoryClassFromModelCode(modelCode);
}

void ReadSystemInfo() {
    const platform::device::DeviceSettings settings = platform::device::GetDeviceSettings();

    char version[kSystemVersionSize] = {};
    // The buffer is zeroed and one byte shorter is copied, so the text stays terminated even when
    // cut.
    std::strncpy(version, settings.systemVersion.c_str(), sizeof(version) - 1);
    int major = 0;
    int minor = 0;
    // One number is enough: "4.3" clears the bit and "10.2" keeps it, as does a version that does
    // not parse. The bit is only cleared here; ResetDeviceInfo sets it again.
    if (std::sscanf(version, "%d.%d", &major, &minor) >= 1 && major <= 4) {
        g_iCloudSupport &= ~kICloudSupportedBit;
    }

    if (settings.model == "iPhone") {
        g_deviceFamily = EDF_IPHONE;
    } else if (settings.model == "iPod touch") {
        g_deviceFamily = EDF_IPOD_TOUCH;
    } else {
        // Any other model text, an empty one included, counts as an iPad.
        g_deviceFamily = EDF_IPAD;
    }
}

int32_t GetDeviceFamily() {
    return g_deviceFamily;
}

bool IsICloudSupported() {
    return (g_iCloudSupport & kICloudSupportedBit) != 0;
}

bool IsBluetoothSessionAvailable() {
    if (!platform::device::GetDeviceSettings().peerSessionAvailable) {
        return false;
    }
    const int32_t modelCode = GetDeviceModelCode();
    // These are the codes of "iPhone1,1" and "iPod1,1".
    return modelCode != 10 && modelCode != 20;
}

void GetPreferredLanguage(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    const platform::device::DeviceSettings settings = platform::device::GetDeviceSettings();
    const std::string language = settings.languages.empty() ? std::string() : settings.languages.front();
    // One byte is held back for the terminator, so "en-US" in a buffer of 3 becomes "en". With no
    // languages the result is an empty text.
    const size_t copied = std::min(language.size(), size - 1);
    std::memcpy(buffer, language.data(), copied);
    buffer[copied] = '\0';
}

void GetBundlePath(char (&buffer)[kBundlePathSize]) {
    const std::string path = platform::device::GetDeviceSettings().bundlePath;
    // The longest path that fits has 1023 bytes. A longer one is dropped whole, since a cut path
    // would name another place.
    if (path.empty() || path.size() >= kBundlePathSize) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
}

bool IsIPadAspectRatio() {
    // 1024 by 768 gives about 1.33 and passes; 960 by 640 gives 1.5 and does not. The width is
    // taken as the longer side.
    return static_cast<float>(ScreenWidth) / static_cast<float>(ScreenHeight) < 1.4f;
}

bool IsIPadScreen() {
    return ScreenWidth == 1024 && ScreenHeight == 768;
}

bool IsLowResScreen() {
    return ScreenWidth == 480 && ScreenHeight == 320;
}

void ResetDeviceInfo() {
    // Makes the next GetDeviceModelCode read the machine name again.
    g_deviceModelCode = -1;
    std::strcpy(g_machineName, "Apple");
    DeviceCpuClass = 2;
    DeviceMemoryClass = 1;
    g_deviceFamily = EDF_IPHONE;
    g_iCloudSupport = kICloudSupportedBit;
}
