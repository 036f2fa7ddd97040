/*
 * Decides where a credential may go, in two steps: HttpsHost cuts the host out of an https URL,
 * and IsAllowedHost looks it up in the list that AllowedHosts builds from the bundle settings. The
 * list is built anew for each check. A refused URL yields an empty host, which IsAllowedHost
 * refuses too, so the two calls can be chained.
 */
#include "BKOnline/BKonlineLib/src/ServiceHostPolicy.h"

#include "BKOnline/BKonlineLib/src/YsoldeComponent.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"

#include <strings.h>

#include <vector>

namespace BKonlineLib {
namespace {

// "host:port" or "host" -> "host".
std::string WithoutPort(const std::string& hostAndPort) {
    return hostAndPort.substr(0, hostAndPort.find(':'));
}

std::vector<std::string> AllowedHosts() {
    const ServerConfigStore& store = ServerConfigStore::Instance();
    const std::string& listed = store.GetBundleSetting(ServiceHostPolicy::kAllowedHostsSetting);
    std::vector<std::string> hosts;
    // Only an unset list falls back to the configuration host; a list of nothing but commas and
    // blanks yields no names and allows no host.
    if (listed.empty()) {
        const std::string& config = store.GetBundleSetting(YsoldeComponent::kHostSetting);
        hosts.push_back(WithoutPort(config.empty() ? YsoldeComponent::kDefaultHost : config));
        return hosts;
    }
    std::string name;
    // The added comma ends the last name: "a, b" gives "a" and "b", and the empty piece between
    // comma and blank is skipped.
    for (const char c : listed + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!name.empty()) {
                hosts.push_back(name);
            }
            name.clear();
        } else {
            name += c;
        }
    }
    return hosts;
}

} // namespace

bool ServiceHostPolicy::IsAllowedHost(const std::string& host) {
    if (host.empty()) {
        return false;
    }
    for (const std::string& allowed : AllowedHosts()) {
        if (strcasecmp(allowed.c_str(), host.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

std::string ServiceHostPolicy::HttpsHost(const std::string& url) {
    constexpr const char kScheme[] = "https://";
    constexpr size_t kSchemeLength = sizeof kScheme - 1;
    if (url.size() <= kSchemeLength || strncasecmp(url.c_str(), kScheme, kSchemeLength) != 0) {
        return {};
    }
    const std::string authority = url.substr(kSchemeLength, url.find('/', kSchemeLength) - kSchemeLength);
    // A user part ("user@host") would let the text before "@" pose as the host.
    if (authority.find('@') != std::string::npos) {
        return {};
    }
    return WithoutPort(authority);
}

} // namespace BKonlineLib
