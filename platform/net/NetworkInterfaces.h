#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::net {

// One network interface as the system reports it.
struct NetworkInterface {
    std::string name;
    unsigned index = 0;
    // IFF_UP, IFF_RUNNING, IFF_LOOPBACK, IFF_BROADCAST, IFF_POINTOPOINT ...
    unsigned flags = 0;
    bool hasIPv4 = false;
    // IPv4 address and netmask in host byte order.
    uint32_t address = 0;
    uint32_t netmask = 0;
    bool hasLinkAddress = false;
    uint8_t linkAddress[6] = {};
};

// The interfaces of this machine, one entry per interface name (getifaddrs).
std::vector<NetworkInterface> ReadNetworkInterfaces();

} // namespace platform::net
