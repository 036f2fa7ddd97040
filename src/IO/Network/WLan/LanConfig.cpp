/*
 * Turns the text of the bundle's configuration file into a LanConfig. Loading reads the whole file
 * and hands it to the parser, which starts from the defaults and overwrites a field only when its
 * value is valid. Rejected lines go to the log and leave the field as it was.
 */
#include "IO/Network/WLan/LanConfig.h"

#include "Data/KeyValueLines.h"

#include "platform/app/NSBundle.h"
#include "vantor/os/Printer.h"

#include <arpa/inet.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// A decimal port 1..65535, nothing else.
std::optional<uint16_t> ParsePort(std::string_view text) {
    // from_chars takes no blanks or plus sign and reports overflow; the end check rejects trailing
    // characters, so "7891x" is no port.
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::optional<sockaddr_in> ParseDestination(std::string_view text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string host = key_value_lines::Trimmed(text.substr(0, colon));
    const std::optional<uint16_t> port = ParsePort(key_value_lines::Trimmed(text.substr(colon + 1)));
    // The address stays zeroed apart from the family until host and port are both known to be
    // good.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!port || inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        return std::nullopt;
    }
    address.sin_port = htons(*port);
    return address;
}

// One bad destination rejects the whole list, so a typo cannot leave discovery half configured. An
// empty list is rejected too, while a single trailing comma is accepted because nothing is left to
// parse after it.
std::optional<std::vector<sockaddr_in>> ParseDestinations(std::string_view text) {
    std::vector<sockaddr_in> destinations;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::optional<sockaddr_in> destination = ParseDestination(text.substr(0, comma));
        if (!destination) {
            return std::nullopt;
        }
        destinations.push_back(*destination);
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    if (destinations.empty()) {
        return std::nullopt;
    }
    return destinations;
}

void LogBadLine(const std::string& line) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "lan.cfg: ignored line \"%s\"\n", line.c_str());
}

} // namespace

sockaddr_in LanConfig::DefaultDiscovery() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    address.sin_port = htons(7891);
    return address;
}

bool LanConfig::IsLoopbackOnly() const {
    // Without this test an empty list would pass the loop and count as loopback.
    if (discovery.empty()) {
        return false;
    }
    for (const sockaddr_in& destination : discovery) {
        if ((ntohl(destination.sin_addr.s_addr) >> 24) != 127) {
            return false;
        }
    }
    return true;
}

LanConfig ParseLanConfig(std::string_view text) {
    LanConfig config;
    key_value_lines::ForEach(
        text,
        [&](const std::string& key, const std::string& value, const std::string& line) {
            // A port or host line with an invalid value fails its condition and falls through to
            // the last branch, which logs it.
            if (key == "port" && ParsePort(value)) {
                config.port = value;
            } else if (key == "host" && (value == "local" || value == "online")) {
                config.hostsOnline = value == "online";
            } else if (key == "discovery") {
                if (std::optional<std::vector<sockaddr_in>> destinations = ParseDestinations(value)) {
                    // The list replaces the previous one, so the default broadcast is dropped and
                    // the last valid discovery line wins.
                    config.discovery = std::move(*destinations);
                } else {
                    LogBadLine(line);
                }
            } else {
                LogBadLine(line);
            }
        },
        LogBadLine);
    return config;
}

LanConfig LoadLanConfig() {
    const std::string path = platform::app::NSBundle::mainBundle().bundlePath() + "/" + LanConfig::kFileName;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return LanConfig();
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseLanConfig(text);
}
