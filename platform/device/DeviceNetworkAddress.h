#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform::device {

using NetworkAddress = std::array<uint8_t, 6>;

// The device's network address as the online services see it: a locally administered, unicast
// six-byte address made at random the first time a sandbox asks and kept in that sandbox
// ("Library/DeviceNetworkAddress"), so one install keeps one identity and the machine's real
// interface addresses are never sent. Without a sandbox it lasts for the process.
NetworkAddress GetDeviceNetworkAddress();
// "02:1A:2B:3C:4D:5E"
std::string GetDeviceNetworkAddressText();
std::string FormatNetworkAddress(const NetworkAddress& address);
// The device's name where a peer sees one and no account names it: the address's twelve hex digits
// ("021A2B3C4D5E"), never the machine's host name.
std::string GetDeviceShortName();

} // namespace platform::device
