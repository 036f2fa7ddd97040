/*
 * Keeps one process-wide copy of the settings; installing others leaves the defaults untouched.
 */
#include "Data/SSaveProtectionSettings.h"

namespace {

constexpr SSaveProtectionSettings kDefaultSettings = {
    {0x3C6EF372u, 11},
    {0xB5297A4Du, 19},
};

// Initialised from a constant, so it is ready before any constructor of a global runs.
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
