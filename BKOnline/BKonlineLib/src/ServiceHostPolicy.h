#pragma once

#include <string>

namespace BKonlineLib {

// The hosts the service clients may send a credential to. The configuration's locator URL and the
// locator's answers name the servers that receive passwords and tokens, so an answer that is not
// https, or that names a host the bundle does not list, is refused before anything is sent there.
class ServiceHostPolicy {
public:
    // The bundle's list of allowed host names, separated by commas or blanks, compared without case.
    static constexpr const char* kAllowedHostsSetting = "BackEndHosts";

    // True when the host is on the bundle's list; without the setting only the configuration service's
    // own host ("YsoldeHost", without its port) is allowed.
    static bool IsAllowedHost(const std::string& host);
    // The host of an "https://host[:port][/path]" URL (scheme compared without case); empty for any
    // other URL.
    static std::string HttpsHost(const std::string& url);
};

} // namespace BKonlineLib
