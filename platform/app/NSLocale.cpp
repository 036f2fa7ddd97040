/*
 * Answers the country code from the device settings, read on each call.
 */
#include "platform/app/NSLocale.h"

#include "platform/device/DeviceSettings.h"

namespace platform::app {

std::string NSLocale::currentCountryCode() {
    return device::GetDeviceSettings().countryCode;
}

} // namespace platform::app
