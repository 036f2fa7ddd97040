#include "Device/DeviceOptions.h"

namespace {

DeviceOptions* g_deviceOptions = nullptr;

} // namespace

DeviceOptions* DeviceOptions::GetInstance() {
    return g_deviceOptions;
}

DeviceOptions::DeviceOptions() {
    g_deviceOptions = this;
}

DeviceOptions::~DeviceOptions() {
    if (g_deviceOptions == this) {
        g_deviceOptions = nullptr;
    }
}
