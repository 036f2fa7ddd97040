#include "Data/SSaveProtectionSettings.h"

namespace {

constexpr SSaveProtectionSettings kDefaultSettings = {
    {0x6B3F1D27u, 0xA4C95E80u, 0x1F7720D3u, 0xD85B93E6u},
    {0x3C6EF372u, 11},
    {0xB5297A4Du, 19},
};

SSaveProtectionSettings g_settings = kDefaultSettings;

} // namespace

const SSaveProtectionSettings& SSaveProtectionSettings::Default() {
    return kDefaultSettings;
}

const SSaveProtectionSettings& GetSaveProtectionSettings() {
    return g_settings;
}

void SetSaveProtectionSettings(const SSaveProtectionSettings& settings) {
    g_settings = settings;
}
