#pragma once

#include "IO/Network/WLan/ReachabilityQuery.h"

#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Answers whether there is a local Wi-Fi network and whether there is a route to the internet,
// from the platform's reachability flags, caching one query per host name or address.

enum NetworkStatus : int32_t {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaWiFiNetwork = 2,
};

// The name of the notification posted when a scheduled query sees the reachability change.
inline constexpr const char* kNetworkReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

class Reachability {
public:
    // The shared instance, created on first use: no host name, no address, notifications off.
    // The first call must come before any concurrent use.
    static Reachability* sharedReachability();
    // Destroys the shared instance (tests).
    static void resetSharedReachability();

    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;
    // Stops listening for changes and releases every query.
    ~Reachability();

    bool networkStatusNotificationsEnabled() const { return m_networkStatusNotificationsEnabled; }
    void setNetworkStatusNotificationsEnabled(bool enabled) { m_networkStatusNotificationsEnabled = enabled; }
    const std::string& hostName() const { return m_hostName; }
    void setHostName(const std::string& hostName) { m_hostName = hostName; }
    const std::string& address() const { return m_address; }
    void setAddress(const std::string& address) { m_address = address; }
    const std::map<std::string, std::unique_ptr<ReachabilityQuery>>& reachabilityQueries() const {
        return m_reachabilityQueries;
    }

    // Reachable, and either no connection is required or the route is cellular.
    bool isReachableWithoutRequiringConnection(uint32_t flags) const;
    // Any route (the zero address): false when the flags cannot be read.
    bool isNetworkAvailableFlags(uint32_t* outFlags);
    // The local link (169.254.0.0): false when the flags cannot be read.
    bool isAdHocWiFiNetworkAvailableFlags(uint32_t* outFlags);

    NetworkStatus internetConnectionStatus();
    NetworkStatus localWiFiConnectionStatus();
    // The status of the host name, else of the address; NotReachable with neither.
    NetworkStatus remoteHostStatus();

    // A one-off check of a host name; false for no or an empty name.
    bool isHostReachable(const char* hostName) const;

    // The cached query's reference for the host name or dotted IPv4 address, made and cached on
    // the first request; null for no or an empty text, an address that does not convert, or a
    // failed creation.
    platform::net::NetworkReachability* reachabilityRefForHostName(const char* hostName);
    platform::net::NetworkReachability* reachabilityRefForAddress(const char* addressText);

    // Fills an IPv4 socket address from a dotted text; false for no or an empty text or one that
    // does not parse.
    static bool addressFromString(const char* text, sockaddr_in* address);

    void stopListeningForReachabilityChanges();

private:
    Reachability() = default;

    ReachabilityQuery& queryForAddress(const std::string& key, const sockaddr_in& address,
                                       platform::net::RunLoopRef runLoop);
    // Caches a new query under the key and schedules it on the current run loop.
    platform::net::NetworkReachability* storeQuery(const char* key,
                                                   std::unique_ptr<platform::net::NetworkReachability> reachabilityRef);
    bool readQueryFlags(const char* key, uint32_t zeroAddress, uint32_t* outFlags);
    NetworkStatus statusOf(platform::net::NetworkReachability* reachabilityRef) const;

    bool m_networkStatusNotificationsEnabled = false;
    std::string m_hostName;
    std::string m_address;
    std::map<std::string, std::unique_ptr<ReachabilityQuery>> m_reachabilityQueries;
};

// True when the local Wi-Fi status is ReachableViaWiFiNetwork.
bool IsWiFiConnected();
// True when the internet status is ReachableViaCarrierDataNetwork.
bool IsInternetReachable();
