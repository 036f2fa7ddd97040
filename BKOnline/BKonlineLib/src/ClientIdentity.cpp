#include "BKOnline/BKonlineLib/src/ClientIdentity.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"

#include <charconv>

namespace BKonlineLib {
namespace {

int32_t NumberSetting(const char* key, int32_t fallback) {
    const std::string& text = ServerConfigStore::Instance().GetBundleSetting(key);
    int32_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    return text.empty() || error != std::errc() || end != last ? fallback : value;
}

} // namespace

AuthorizeParam ClientIdentityFromSettings(const std::string& clientVersion) {
    const std::string& platform = ServerConfigStore::Instance().GetBundleSetting("BackEndPlatform");
    AuthorizeParam identity;
    identity.clientIdNumber1 = NumberSetting("BackEndClientId1", 1224);
    identity.clientIdNumber2 = NumberSetting("BackEndClientId2", 25828);
    identity.clientVersion = clientVersion;
    identity.clientPlatform = platform.empty() ? "ios" : platform;
    return identity;
}

} // namespace BKonlineLib
