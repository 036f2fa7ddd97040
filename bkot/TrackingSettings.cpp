/*
 * Reads both hosts and the key from the bundle's settings, and copies the key only when its form
 * is right. A malformed key leaves desKey all zero and hasKey false, while the hosts are still
 * filled in.
 */
#include "bkot/TrackingSettings.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "bkf/DebugOutput.h"

#include <algorithm>

namespace bkot {

namespace {

bool IsKeyText(const std::string& text) {
    return text.size() == 7 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

} // namespace

const std::string& STrackingSettings::Host(int32_t serverIndex) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string kNone;
    return serverIndex == 0 || serverIndex == 1 ? hosts[static_cast<std::size_t>(serverIndex)] : kNone;
}

STrackingSettings ReadTrackingSettings() {
    const ServerConfigStore& store = ServerConfigStore::Instance();
    STrackingSettings settings;
    settings.hosts[0] = store.GetBundleSetting(STrackingSettings::kTestHostSetting);
    settings.hosts[1] = store.GetBundleSetting(STrackingSettings::kLiveHostSetting);

    const std::string& key = store.GetBundleSetting(STrackingSettings::kDesKeySetting);
    if (IsKeyText(key)) {
        // IsKeyText has established exactly seven characters, so the copy fills indexes 0 to 6 and
        // leaves index 7 of the eight bytes for the zero.
        std::copy(key.begin(), key.end(), settings.desKey.begin());
        settings.desKey[7] = 0;
        settings.hasKey = true;
    } else if (!settings.hosts[0].empty() || !settings.hosts[1].empty()) {
        // The value itself stays out of the log.
        bkf::Printf("%s is missing or not seven lower-case letters: tracking sends nothing",
                    STrackingSettings::kDesKeySetting);
    }
    return settings;
}

} // namespace bkot
