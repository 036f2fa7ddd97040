#include "bkot/TrackingSettings.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "bkf/DebugOutput.h"

#include <algorithm>

namespace bkot {

namespace {

// The default key, kept as two words as the device builds it: "bkotrck" and a zero byte, little-endian.
constexpr uint32_t kDefaultKeyLow = 0x746f6b62u;
constexpr uint32_t kDefaultKeyHigh = 0x006b6372u;

std::array<uint8_t, 8> DefaultKey() {
    std::array<uint8_t, 8> key{};
    for (int i = 0; i < 4; ++i) {
        key[static_cast<std::size_t>(i)] = static_cast<uint8_t>(kDefaultKeyLow >> (8 * i));
        key[static_cast<std::size_t>(i + 4)] = static_cast<uint8_t>(kDefaultKeyHigh >> (8 * i));
    }
    return key;
}

bool IsKeyText(const std::string& text) {
    return text.size() == 7 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

} // namespace

const std::string& STrackingSettings::Host(int32_t serverIndex) const {
    static const std::string kNone;
    return serverIndex == 0 || serverIndex == 1 ? hosts[static_cast<std::size_t>(serverIndex)] : kNone;
}

STrackingSettings ReadTrackingSettings() {
    const ServerConfigStore& store = ServerConfigStore::Instance();
    STrackingSettings settings;
    settings.hosts[0] = store.GetBundleSetting(STrackingSettings::kTestHostSetting);
    settings.hosts[1] = store.GetBundleSetting(STrackingSettings::kLiveHostSetting);

    settings.desKey = DefaultKey();
    const std::string& key = store.GetBundleSetting(STrackingSettings::kDesKeySetting);
    if (IsKeyText(key)) {
        std::copy(key.begin(), key.end(), settings.desKey.begin());
        settings.desKey[7] = 0;
    } else if (!key.empty()) {
        // The value itself stays out of the log.
        bkf::Printf("%s is not seven lower-case letters: the default key is used", STrackingSettings::kDesKeySetting);
    }
    return settings;
}

} // namespace bkot
