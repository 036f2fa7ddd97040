/*
 * Builds the client identity from the bundle's settings, turning an unusable id into 0, and lets a
 * service check both ids before it asks the back end.
 */
#include "BKOnline/BKonlineLib/src/ClientIdentity.h"

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"

#include <charconv>

namespace BKonlineLib {
namespace {

int32_t IdSetting(const char* key) {
    const std::string& text = ServerConfigStore::Instance().GetBundleSetting(key);
    int32_t value = 0;
    const char* last = text.data() + text.size();
    // from_chars skips no blanks and takes no plus sign: "42" gives 42, while " 42", "42x", "-5"
    // and "99999999999" (too large for int32_t) all end as 0.
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || end != last || value <= 0) {
        BK_LOG(BKBaseLib::Log::BKONLINE_LOG_ERROR, "The bundle names no %s", key);
        return 0;
    }
    return value;
}

} // namespace

AuthorizeParam ClientIdentityFromSettings(const std::string& clientVersion) {
    const std::string& platform = ServerConfigStore::Instance().GetBundleSetting("BackEndPlatform");
    // The sign-in texts stay empty here, so isInit is false until the caller fills them in.
    AuthorizeParam identity;
    identity.clientIdNumber1 = IdSetting("BackEndClientId1");
    identity.clientIdNumber2 = IdSetting("BackEndClientId2");
    identity.clientVersion = clientVersion;
    identity.clientPlatform = platform.empty() ? "ios" : platform;
    return identity;
}

bool HasClientId(const AuthorizeParam& parameters) {
    if (parameters.clientIdNumber1 <= 0 || parameters.clientIdNumber2 <= 0) {
        BK_LOG(BKBaseLib::Log::BKONLINE_LOG_ERROR, "The back end is not asked: the client id is not set");
        return false;
    }
    return true;
}

} // namespace BKonlineLib
