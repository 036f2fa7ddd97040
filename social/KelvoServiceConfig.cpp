/*
 * Turns a small text file of keys and values into a ServiceConfig. LoadServiceConfig builds the
 * path, reads the whole file and passes the text to ParseServiceConfig, which takes it line by
 * line and stores the values whose keys it knows. The address is split into host and path as soon
 * as it is stored. A key that does not occur leaves its field at the default.
 */
#include "social/KelvoServiceConfig.h"

#include "social/KelvoFiles.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kelvo {

namespace {

constexpr std::size_t kKeyLimit = 31;

std::string_view SettingWithoutLeadingSpaces(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

int32_t SettingNumber(std::string_view text) {
    const std::string digits(text.substr(0, 31));
    // Reading stops at the first character that is not part of a number, so "12ab" gives 12 and
    // "abc" gives 0.
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    // Where long has 64 bits, "3000000000" is held at 2147483647 instead of wrapping in the cast.
    return static_cast<int32_t>(
        std::clamp<long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// "scheme://host/rest": the host between "//" and the next '/', the path from that '/'.
void SplitUrl(ServiceConfig& config) {
    const std::size_t slashes = config.url.find("//");
    const std::size_t hostStart = slashes == std::string::npos ? 0 : slashes + 2;
    const std::size_t pathStart = config.url.find('/', hostStart);
    config.host =
        config.url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    config.path = pathStart == std::string::npos ? std::string() : config.url.substr(pathStart);
}

} // namespace

ServiceConfig ParseServiceConfig(std::string_view text) {
    ServiceConfig config;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The CR goes before the test for an empty line, so a bare CRLF also ends the settings.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            break;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        // A longer key is cut, not refused. The known keys are all shorter than the limit, so a
        // cut key cannot match one of them.
        const std::string_view key = SettingWithoutLeadingSpaces(line.substr(0, colon)).substr(0, kKeyLimit);
        const std::string_view value = SettingWithoutLeadingSpaces(line.substr(colon + 1));
        if (key == "PRX") {
            config.gameId = SettingNumber(value);
        } else if (key == "XPlayerURL") {
            config.url = std::string(value);
            SplitUrl(config);
        } else if (key == "XPPHPVerNo") {
            config.version = std::string(value);
        } else if (key == "GameVer") {
            config.gameVersion = std::string(value);
        }
    }
    return config;
}

ServiceConfig LoadServiceConfig(const std::string& resourceFolder) {
    const std::string bundle = platform::app::NSBundle::mainBundle().bundlePath();
    std::string text;
    if (bundle.empty() || !ReadWholeFile(bundle + "/" + resourceFolder + "/oconf.bar", text)) {
        bkf::DebugPrintf("[BKXPlayerUser] load config - %s not found \n", "oconf.bar");
        return ServiceConfig();
    }
    return ParseServiceConfig(text);
}

} // namespace kelvo
