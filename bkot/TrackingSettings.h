#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace bkot {

// Where the tracker sends and the key of the device identity, from the bundle's online settings
// ("oconf.bar"): "TrackingTestHost" and "TrackingLiveHost" (a host name, optionally ":port"; the server
// index picks one; a bundle that names none has no tracking server, and the tracker keeps its queues
// without sending) and "TrackingDesKey" (seven lower-case letters; the server knows the same key, so
// the bundle carries it: the code holds none). The values, the key above all, are never logged.
struct STrackingSettings {
    static constexpr const char* kTestHostSetting = "TrackingTestHost";
    static constexpr const char* kLiveHostSetting = "TrackingLiveHost";
    static constexpr const char* kDesKeySetting = "TrackingDesKey";

    std::array<std::string, 2> hosts; // 0 test, 1 live
    std::array<uint8_t, 8> desKey{};  // seven letters and a zero byte
    bool hasKey = false;

    // The host at the index; empty for an index other than 0 and 1, or one the bundle does not name.
    const std::string& Host(int32_t serverIndex) const;
};

// The settings as the bundle gives them; without a key of seven lower-case letters hasKey is false (and
// a log line says so): the tracker then has no server.
STrackingSettings ReadTrackingSettings();

} // namespace bkot
