#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvo {

// The social client's service settings, from its own "oconf.bar" in the feature's resource folder:
// "PRX" the game id, "XPlayerURL" the service address (split into host and path), "XPPHPVerNo" the
// protocol version sent with each request, "GameVer" kept. Other keys are ignored.
struct ServiceConfig {
    int32_t gameId = 0;
    std::string url;
    std::string host;
    std::string path;
    std::string version;
    std::string gameVersion;
};

// Lines end in LF or CRLF and are read up to the first empty one; each splits at its first ':' into a
// key (at most 31 characters) and a value, both without leading spaces. A line without ':' sets nothing.
ServiceConfig ParseServiceConfig(std::string_view text);

// The settings of "<bundle>/<resourceFolder>/oconf.bar"; empty settings (game id 0, no address) and a
// log line when the file is missing.
ServiceConfig LoadServiceConfig(const std::string& resourceFolder);

} // namespace kelvo
