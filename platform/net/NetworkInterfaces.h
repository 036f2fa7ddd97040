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

// The name the device gives its primary network interface. It stands for the interface chosen with
// SetPrimaryInterfaceName, or by default the first interface that is not a loopback and has a
// hardware address.
inline constexpr const char* kPrimaryInterfaceAlias = "en0";
void SetPrimaryInterfaceName(const std::string& name);

// The index of the named interface (the primary alias included), 0 when there is none.
unsigned InterfaceNameToIndex(const char* name);

// The six-byte hardware address of the interface with that index; false when it has none.
bool ReadLinkAddress(unsigned index, uint8_t (&address)[6]);

} // namespace platform::net
