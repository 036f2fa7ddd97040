/*
 * Derives network states from the platform's reachability flags. Requests for the any-route and
 * local-link addresses go through readQueryFlags, which finds or creates a cached query, reads its
 * flags and applies the common connection test; the status methods then look at further flag bits.
 * Host names and other addresses share the same cache, keyed by their text. The free functions at
 * the end reduce the shared instance's statuses to yes or no.
 */
#include "IO/Network/WLan/Reachability.h"

#include "IO/Network/WLan/LanConfig.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

using platform::net::NetworkReachability;

namespace {

constexpr uint32_t kZeroAddress = 0x00000000;      // 0.0.0.0: any route
constexpr uint32_t kLinkLocalAddress = 0xA9FE0000; // 169.254.0.0: the local link

// Created on demand without a lock and owned here until the reset deletes it.
Reachability* g_sharedReachability = nullptr;

void reportAssertion(const char* message, const char* subject = nullptr) {
    if (subject != nullptr) {
        std::fprintf(stderr, "Reachability: %s%s\n", message, subject);
    } else {
        std::fprintf(stderr, "Reachability: %s\n", message);
    }
}

sockaddr_in makeAddress(uint32_t hostOrderAddress) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(hostOrderAddress);
    return address;
}

} // namespace

Reachability* Reachability::sharedReachability() {
    if (g_sharedReachability == nullptr) {
        g_sharedReachability = new Reachability();
    }
    return g_sharedReachability;
}

void Reachability::resetSharedReachability() {
    delete g_sharedReachability;
    // Clearing the pointer lets the next request build a fresh instance; pointers obtained earlier
    // are invalid from here on.
    g_sharedReachability = nullptr;
}

Reachability::~Reachability() {
    // Queries must leave their run loops while they still exist in the map, so this comes before
    // the clear.
    stopListeningForReachabilityChanges();
    m_reachabilityQueries.clear();
}

// A cellular route passes even with the connection-required flag set: Reachable with
// ConnectionRequired alone gives false, and adding IsWWAN gives true.
bool Reachability::isReachableWithoutRequiringConnection(uint32_t flags) const {
    const bool reachable = (flags & platform::net::kReachabilityFlagReachable) != 0;
    const bool noConnectionRequired = (flags & platform::net::kReachabilityFlagConnectionRequired) == 0;
    const bool cellular = (flags & platform::net::kReachabilityFlagIsWWAN) != 0;
    return reachable && (noConnectionRequired || cellular);
}

// The address and run loop matter only when the key is new; for a cached key both are ignored. A
// null run loop leaves the scheduling to the caller.
ReachabilityQuery& Reachability::queryForAddress(const std::string& key, const sockaddr_in& address,
                                                 platform::net::RunLoopRef runLoop) {
    auto found = m_reachabilityQueries.find(key);
    if (found == m_reachabilityQueries.end()) {
        auto query = std::make_unique<ReachabilityQuery>(NetworkReachability::CreateWithAddress(address), key);
        found = m_reachabilityQueries.emplace(key, std::move(query)).first;
        if (runLoop != nullptr) {
            found->second->scheduleOnRunLoop(runLoop);
        }
    }
    return *found->second;
}

// The flags are handed out whenever they could be read, even if the connection test then fails.
// When they cannot be read, outFlags is left untouched, so callers set it to 0 beforehand.
bool Reachability::readQueryFlags(const char* key, uint32_t zeroAddress, uint32_t* outFlags) {
    uint32_t flags = 0;
    const bool anyRoute = zeroAddress == kZeroAddress;
    // The any-route query is scheduled at every request, the local-link one when it is made.
    ReachabilityQuery& query =
        queryForAddress(key, makeAddress(zeroAddress), anyRoute ? nullptr : platform::net::CurrentRunLoop());
    if (anyRoute) {
        query.scheduleOnRunLoop(platform::net::CurrentRunLoop());
    }
    NetworkReachability* reachabilityRef = query.reachabilityRef();
    if (reachabilityRef == nullptr || !reachabilityRef->getFlags(flags)) {
        return false;
    }
    if (outFlags != nullptr) {
        *outFlags = flags;
    }
    return isReachableWithoutRequiringConnection(flags);
}

bool Reachability::isNetworkAvailableFlags(uint32_t* outFlags) {
    return readQueryFlags("0.0.0.0", kZeroAddress, outFlags);
}

bool Reachability::isAdHocWiFiNetworkAvailableFlags(uint32_t* outFlags) {
    return readQueryFlags("169.254.0.0", kLinkLocalAddress, outFlags);
}

// A direct flag on the any-route query means the address is on the local link rather than behind a
// route, so it does not count as internet. Of the remaining cases, the transient flag selects the
// carrier network and its absence selects Wi-Fi.
NetworkStatus Reachability::internetConnectionStatus() {
    uint32_t flags = 0;
    if (!isNetworkAvailableFlags(&flags) || (flags & platform::net::kReachabilityFlagIsDirect) != 0) {
        return NotReachable;
    }
    return (flags & platform::net::kReachabilityFlagTransientConnection) != 0 ? ReachableViaCarrierDataNetwork
                                                                              : ReachableViaWiFiNetwork;
}

// Here the direct flag is required, the reverse of the internet check: the link-local address
// counts as Wi-Fi only when it is reached without a gateway.
NetworkStatus Reachability::localWiFiConnectionStatus() {
    uint32_t flags = 0;
    if (isAdHocWiFiNetworkAvailableFlags(&flags) && (flags & platform::net::kReachabilityFlagIsDirect) != 0) {
        return ReachableViaWiFiNetwork;
    }
    return NotReachable;
}

// Unlike internetConnectionStatus, this does not turn down direct routes, since a remote host may
// sit on the local network.
NetworkStatus Reachability::statusOf(NetworkReachability* reachabilityRef) const {
    uint32_t flags = 0;
    if (reachabilityRef == nullptr || !reachabilityRef->getFlags(flags) ||
        !isReachableWithoutRequiringConnection(flags)) {
        return NotReachable;
    }
    return (flags & platform::net::kReachabilityFlagTransientConnection) != 0 ? ReachableViaCarrierDataNetwork
                                                                              : ReachableViaWiFiNetwork;
}

NetworkStatus Reachability::remoteHostStatus() {
    // The host name takes precedence; a set address is not tried when the host name's check fails.
    if (!m_hostName.empty()) {
        return statusOf(reachabilityRefForHostName(m_hostName.c_str()));
    }
    if (!m_address.empty()) {
        return statusOf(reachabilityRefForAddress(m_address.c_str()));
    }
    reportAssertion("No hostName or address specified. Cannot determine reachability.");
    return NotReachable;
}

bool Reachability::isHostReachable(const char* hostName) const {
    if (hostName == nullptr || hostName[0] == '\0') {
        return false;
    }
    // The reference lives only for this call: it is neither cached nor scheduled, so the method
    // can stay const and no change notifications follow from it.
    const std::unique_ptr<NetworkReachability> reachabilityRef = NetworkReachability::CreateWithName(hostName);
    uint32_t flags = 0;
    if (!reachabilityRef || !reachabilityRef->getFlags(flags)) {
        return false;
    }
    return isReachableWithoutRequiringConnection(flags);
}

// The returned pointer belongs to the cached query, so callers must not delete it, and it ends
// with this instance. A failed creation is not cached, and the next request tries again.
NetworkReachability* Reachability::reachabilityRefForHostName(const char* hostName) {
    if (hostName == nullptr || hostName[0] == '\0') {
        return nullptr;
    }
    const auto cached = m_reachabilityQueries.find(hostName);
    if (cached != m_reachabilityQueries.end()) {
        return cached->second->reachabilityRef();
    }
    std::unique_ptr<NetworkReachability> reachabilityRef = NetworkReachability::CreateWithName(hostName);
    if (!reachabilityRef) {
        reportAssertion("Failed to create SCNetworkReachabilityRef for host: ", hostName);
        return nullptr;
    }
    return storeQuery(hostName, std::move(reachabilityRef));
}

NetworkReachability* Reachability::reachabilityRefForAddress(const char* addressText) {
    if (addressText == nullptr || addressText[0] == '\0') {
        return nullptr;
    }
    // The cache is searched before the text is parsed, so only a text that converted once is ever
    // stored by this method.
    const auto cached = m_reachabilityQueries.find(addressText);
    if (cached != m_reachabilityQueries.end()) {
        return cached->second->reachabilityRef();
    }
    sockaddr_in address{};
    if (!addressFromString(addressText, &address)) {
        reportAssertion("Failed to convert an IP address string to a sockaddr_in: ", addressText);
        return nullptr;
    }
    std::unique_ptr<NetworkReachability> reachabilityRef = NetworkReachability::CreateWithAddress(address);
    if (!reachabilityRef) {
        reportAssertion("Failed to create SCNetworkReachabilityRef for address: ", addressText);
        return nullptr;
    }
    return storeQuery(addressText, std::move(reachabilityRef));
}

// Both callers have already found the key absent, which matters because emplace would keep an
// existing entry and discard the new query.
NetworkReachability* Reachability::storeQuery(const char* key, std::unique_ptr<NetworkReachability> reachabilityRef) {
    auto query = std::make_unique<ReachabilityQuery>(std::move(reachabilityRef), key);
    ReachabilityQuery& stored = *m_reachabilityQueries.emplace(key, std::move(query)).first->second;
    stored.scheduleOnRunLoop(platform::net::CurrentRunLoop());
    return stored.reachabilityRef();
}

bool Reachability::addressFromString(const char* text, sockaddr_in* address) {
    if (text == nullptr || text[0] == '\0' || address == nullptr) {
        return false;
    }
    // The structure is cleared first, so the port is 0 and no old contents remain; this also
    // happens when the text then fails to parse.
    std::memset(address, 0, sizeof(*address));
    address->sin_family = AF_INET;
    return inet_pton(AF_INET, text, &address->sin_addr) == 1;
}

// The queries stay in the map, so references handed out earlier remain usable for reading flags.
void Reachability::stopListeningForReachabilityChanges() {
    for (auto& [key, query] : m_reachabilityQueries) {
        query->unscheduleFromAllRunLoops();
    }
}

bool IsWiFiConnected() {
    // When the bundle's lan.cfg keeps discovery on 127.0.0.0/8, the loopback interface is the local network:
    // the local-game screens then open on a machine without one.
    if (LoadLanConfig().IsLoopbackOnly()) {
        // The flags must be scripted before the status is read below. Reachable without
        // ConnectionRequired passes the connection test and IsDirect satisfies the local-link
        // check, so together they yield ReachableViaWiFiNetwork.
        platform::net::ScriptReachabilityFlags("169.254.0.0", platform::net::kReachabilityFlagReachable |
                                                                  platform::net::kReachabilityFlagIsDirect);
    }
    return Reachability::sharedReachability()->localWiFiConnectionStatus() == ReachableViaWiFiNetwork;
}

bool IsInternetReachable() {
    return Reachability::sharedReachability()->internetConnectionStatus() == ReachableViaCarrierDataNetwork;
}
