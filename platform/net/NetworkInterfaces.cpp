/*
 * Turns the linked list from getifaddrs into one entry per interface name. The system lists an
 * interface once per address, so the loop looks up or creates the entry by name and then fills in
 * whichever part the item carries: the IPv4 address with its netmask, or the link address. A
 * failing getifaddrs gives an empty vector, which looks the same as a machine without interfaces.
 */
#include "platform/net/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <cstring>

namespace platform::net {

namespace {

// The reference points into the vector and the next new entry may move it, so the caller fetches
// it again for each item. Index and flags are taken from the first item of a name.
NetworkInterface& entryFor(std::vector<NetworkInterface>& interfaces, const char* name, unsigned flags) {
    auto found = std::find_if(interfaces.begin(), interfaces.end(),
                              [name](const NetworkInterface& entry) { return entry.name == name; });
    if (found != interfaces.end()) {
        return *found;
    }
    NetworkInterface& entry = interfaces.emplace_back();
    entry.name = name;
    entry.index = if_nametoindex(name);
    entry.flags = flags;
    return entry;
}

} // namespace

std::vector<NetworkInterface> ReadNetworkInterfaces() {
    std::vector<NetworkInterface> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return interfaces;
    }
    for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        if (item->ifa_name == nullptr) {
            continue;
        }
        NetworkInterface& entry = entryFor(interfaces, item->ifa_name, item->ifa_flags);
        // The entry already exists here, so an interface without an address is still listed, with
        // hasIPv4 false.
        if (item->ifa_addr == nullptr) {
            continue;
        }
        // The first IPv4 address wins; further addresses of the same interface do not replace it
        // or its netmask.
        if (item->ifa_addr->sa_family == AF_INET && !entry.hasIPv4) {
            entry.hasIPv4 = true;
            entry.address = ntohl(reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr.s_addr);
            if (item->ifa_netmask != nullptr) {
                entry.netmask = ntohl(reinterpret_cast<const sockaddr_in*>(item->ifa_netmask)->sin_addr.s_addr);
            }
        } else if (item->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
            if (link->sll_halen == 6) {
                entry.hasLinkAddress = true;
                std::memcpy(entry.linkAddress, link->sll_addr, 6);
            }
        }
    }
    freeifaddrs(list);
    return interfaces;
}

} // namespace platform::net
