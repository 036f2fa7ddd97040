/*
 * Keeps one six-byte address per sandbox: the first request under a sandbox path loads it from a
 * file there, or draws a random one and writes it back, and later requests answer from memory. The
 * cached address and the path it belongs to change together under one lock, so a different home
 * directory leads to a new load. The two text forms are derived from that address on each call.
 */
#include "platform/device/DeviceNetworkAddress.h"

#include "platform/app/NSBundle.h"
#include "platform/app/WriteFileAtomically.h"

#include <cstdio>
#include <fstream>
#include <algorithm>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>

namespace platform::device {

namespace {

constexpr const char* kAddressFile = "/Library/DeviceNetworkAddress";
constexpr uint8_t kLocallyAdministered = 0x02;
constexpr uint8_t kMulticast = 0x01;

std::optional<NetworkAddress> ParseAddress(const std::string& text) {
    unsigned bytes[6] = {};
    char tail = 0;
    // The closing %c matches only if something follows the sixth byte, so a count of exactly 6
    // means the text ends there. A trailing newline already gives 7 and is refused.
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                    &bytes[5], &tail) != 6) {
        return std::nullopt;
    }
    NetworkAddress address{};
    for (int i = 0; i < 6; ++i) {
        address[i] = static_cast<uint8_t>(bytes[i]);
    }
    // The same two bits MakeAddress forces: a first byte of 02 passes, while 00 (not local) and 03
    // (multicast) are refused.
    if ((address[0] & kLocallyAdministered) == 0 || (address[0] & kMulticast) != 0) {
        return std::nullopt;
    }
    return address;
}

// An identity, not game chance: two installs must never share it, so it comes from the system's entropy,
// and the sandbox keeps it, so later runs of that install repeat it.
NetworkAddress MakeAddress() {
    std::random_device source; // check-random: allowed, a per-install identity that the sandbox keeps
    NetworkAddress address{};
    for (uint8_t& byte : address) {
        byte = static_cast<uint8_t>(source());
    }
    // For example 0x01 becomes 0x03 and then 0x02; the other six bits stay random.
    address[0] = static_cast<uint8_t>((address[0] | kLocallyAdministered) & ~kMulticast);
    return address;
}

std::mutex g_addressLock;
std::string g_addressSandbox;
std::optional<NetworkAddress> g_address;

} // namespace

std::string FormatNetworkAddress(const NetworkAddress& address) {
    char text[18] = {};
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3],
                  address[4], address[5]);
    return text;
}

NetworkAddress GetDeviceNetworkAddress() {
    std::lock_guard<std::mutex> hold(g_addressLock);
    const std::string sandbox = app::NSHomeDirectory();
    if (g_address && sandbox == g_addressSandbox) {
        return *g_address;
    }
    g_addressSandbox = sandbox;
    g_address.reset();
    if (!sandbox.empty()) {
        const std::string path = sandbox + kAddressFile;
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        g_address = ParseAddress(text.str());
        // A missing file reads as empty text, which fails to parse just like a malformed one, so
        // both end in a new address.
        if (!g_address) {
            g_address = MakeAddress();
            app::WriteFileAtomically(path, FormatNetworkAddress(*g_address), path + ".tmp");
        }
    } else {
        g_address = MakeAddress();
    }
    return *g_address;
}

std::string GetDeviceNetworkAddressText() {
    return FormatNetworkAddress(GetDeviceNetworkAddress());
}

std::string GetDeviceShortName() {
    std::string name = FormatNetworkAddress(GetDeviceNetworkAddress());
    name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
    return name;
}

} // namespace platform::device
